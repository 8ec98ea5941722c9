/*
 * Reads the text in a region of a picture by running the tesseract program, and looks for expected
 * words in the result while allowing for misread letters. OcrRead lets OcrWriteInput turn the box
 * into an enlarged black-on-white picture in a temporary file, then collects tesseract's output
 * through a pipe. That text can be passed to OcrHasPhrase or OcrHasFigure, which compare it word
 * by word. Failures while reading raise no error to the caller: OcrRead returns what text it got,
 * possibly none.
 */
#include "support/ocr.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The weights add up to 1000, so white gives exactly 255 and the result fits a histogram of 256
// entries. Alpha is ignored.
int Brightness(uint32_t pixel) {
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// The edges are inclusive, hence the - 1. A box wholly outside the picture comes out with right <
// left or bottom < top, which OcrWriteInput rejects.
OcrBox Clip(OcrBox box, int width, int height) {
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, width - 1);
    box.bottom = std::min(box.bottom, height - 1);
    return box;
}

// Otsu's threshold of a brightness histogram: the level that best splits it in two classes.
int OtsuThreshold(const int (&histogram)[256], int total) {
    double sum = 0;
    for (int i = 0; i < 256; ++i) sum += double(i) * histogram[i];
    double sumBelow = 0, best = -1;
    int below = 0, threshold = 128;
    for (int i = 0; i < 256; ++i) {
        below += histogram[i];
        // An empty class has no mean and would divide by zero: levels below the darkest pixel are
        // skipped, and the loop stops once no pixel is left above.
        if (below == 0) continue;
        const int above = total - below;
        if (above == 0) break;
        sumBelow += double(i) * histogram[i];
        const double meanBelow = sumBelow / below, meanAbove = (sum - sumBelow) / above;
        const double between = double(below) * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        // Of equally good splits the lowest level wins: 900 pixels at 0 and 100 at 255 give
        // threshold 0. A box of a single brightness never gets here and keeps 128.
        if (between > best) best = between, threshold = i;
    }
    return threshold;
}

// The box as black text (0) on white (255), enlarged and framed by a white margin tesseract needs.
std::vector<uint8_t> TextOnWhite(const std::vector<uint32_t>& pixels, int width, OcrBox box, const OcrOptions& options,
                                 int* outWidth, int* outHeight) {
    const int boxWidth = box.right - box.left + 1, boxHeight = box.bottom - box.top + 1;
    int histogram[256] = {};
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) ++histogram[Brightness(pixels[size_t(y) * width + x])];
    const int total = boxWidth * boxHeight, threshold = OtsuThreshold(histogram, total);
    int bright = 0;
    for (int i = threshold + 1; i < 256; ++i) bright += histogram[i];
    // With options.text at 0, text is taken to cover less than half the box: 100 bright pixels of
    // 1000 mean bright text. A negative value means dark text.
    const bool textIsBright = options.text > 0 || (options.text == 0 && bright * 2 < total);

    // A box of 100 by 20 at scale 3 becomes 332 by 92.
    const int scale = std::max(options.scale, 1), margin = 16;
    *outWidth = boxWidth * scale + 2 * margin;
    *outHeight = boxHeight * scale + 2 * margin;
    std::vector<uint8_t> out(size_t(*outWidth) * *outHeight, 255);
    for (int y = 0; y < boxHeight; ++y)
        for (int x = 0; x < boxWidth; ++x) {
            const uint32_t pixel = pixels[size_t(box.top + y) * width + box.left + x];
            // With whiteAbove set, even the weakest channel must exceed it, and threshold and
            // polarity play no part. At 200, pure yellow is not text although its brightness is
            // 225, because its blue is 0.
            const bool isText = options.whiteAbove > 0
                                    ? std::min({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}) > uint32_t(options.whiteAbove)
                                    : (Brightness(pixel) > threshold) == textIsBright;
            if (!isText) continue;
            for (int sy = 0; sy < scale; ++sy)
                std::fill_n(&out[size_t(margin + y * scale + sy) * *outWidth + margin + x * scale], scale, 0);
        }
    return out;
}

bool WritePgm(const std::string& path, const std::vector<uint8_t>& grey, int width, int height) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P5\n%d %d\n255\n", width, height);
    const bool written = fwrite(grey.data(), 1, grey.size(), file) == grey.size();
    // The file is closed even after a short write, and the result of closing counts too, since
    // buffered bytes may fail to reach the disk only then.
    return fclose(file) == 0 && written;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// count words from first, one space between each two.
std::string Joined(std::vector<std::string>::const_iterator first, size_t count) {
    std::string joined;
    for (size_t k = 0; k < count; ++k) joined += (k ? " " : "") + first[std::ptrdiff_t(k)];
    return joined;
}

}  // namespace

bool OcrAvailable() { return system("tesseract --version >/dev/null 2>&1") == 0; }

bool OcrWriteInput(const std::vector<uint32_t>& pixels, int width, int height, OcrBox box, const OcrOptions& options,
                   const std::string& path) {
    box = Clip(box, width, height);
    if (box.right < box.left || box.bottom < box.top || pixels.size() < size_t(width) * height) return false;
    int outWidth = 0, outHeight = 0;
    const std::vector<uint8_t> grey = TextOnWhite(pixels, width, box, options, &outWidth, &outHeight);
    return WritePgm(path, grey, outWidth, outHeight);
}

std::string OcrRead(const std::vector<uint32_t>& pixels, int width, int height, OcrBox box,
                    const OcrOptions& options) {
    const char* tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/ze-ocr-XXXXXX";
    // mkstemp replaces the six X's in place and creates the file, so path then holds the real
    // name. The descriptor is not needed, as the picture is written by opening that name again.
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        fprintf(stderr, "OcrRead: no temporary file\n");
        return "";
    }
    close(fd);
    std::string text;
    if (!OcrWriteInput(pixels, width, height, box, options, path)) {
        fprintf(stderr, "OcrRead: the box %d,%d-%d,%d could not be written\n", box.left, box.top, box.right,
                box.bottom);
    } else {
        // One thread: on a machine busy with other tests, tesseract's thread pool spins and takes ten times
        // as long for these small pictures.
        std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + path + "' stdout -l eng --psm " +
                              std::to_string(options.pageMode);
        if (options.blacklist) command += std::string(" -c 'tessedit_char_blacklist=") + options.blacklist + "'";
        command += " 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            size_t got;
            while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
            if (pclose(pipe) != 0) fprintf(stderr, "OcrRead: tesseract failed (is it installed?)\n");
        }
    }
    // Reached whether or not the picture was written or tesseract ran, so the temporary file does
    // not stay behind.
    unlink(path.c_str());
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// Counts the insertions, deletions and replacements that turn a into b, ignoring case; "Score" and
// "5core" are 1 apart. A single row is kept: after round i, row[j] is the distance between the
// first i letters of a and the first j of b.
int OcrEditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = int(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, as the next column needs it as its diagonal.
            const int above = row[j];
            const bool same = tolower(static_cast<unsigned char>(a[i - 1])) == tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// With no figure, the whole phrase counts as the words before it, so errors are allowed anywhere
// in it.
bool OcrHasPhrase(const std::string& read, const std::string& phrase, int maxDistance) {
    return OcrHasFigure(read, phrase, "", "", maxDistance);
}

// Slides a window of before, figure and after over the words read. The figure must match exactly,
// since one wrong digit makes another number, while the words around it share maxDistance errors.
// For "Coins", "120", "left" and a distance of 1, "Coims 120 left" is found but "Coins 128 left"
// is not. Splitting at white space makes line breaks and spacing irrelevant.
bool OcrHasFigure(const std::string& read, const std::string& before, const std::string& figure,
                  const std::string& after, int maxDistance) {
    const std::vector<std::string> words = Words(read), head = Words(before), exact = Words(figure),
                                   tail = Words(after);
    const size_t length = head.size() + exact.size() + tail.size();
    if (length == 0) return true;
    // Written as a sum because words.size() - length would wrap around when fewer words were read
    // than are sought.
    for (size_t start = 0; start + length <= words.size(); ++start) {
        const auto at = words.begin() + std::ptrdiff_t(start);
        if (!std::equal(exact.begin(), exact.end(), at + std::ptrdiff_t(head.size()))) continue;
        const int misread = OcrEditDistance(Joined(at, head.size()), Joined(head.begin(), head.size())) +
                            OcrEditDistance(Joined(at + std::ptrdiff_t(head.size() + exact.size()), tail.size()),
                                            Joined(tail.begin(), tail.size()));
        if (misread <= maxDistance) return true;
    }
    return false;
}
