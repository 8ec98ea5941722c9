// Music tracks and cross-fades. The two stream tracks of the sound device take turns: a new piece opens
// on the track that is not current, the two swap roles, and the frame step raises the new piece while
// the old one fades; the old track is then stopped (or paused, when fading back to a piece).
#include "frontend/audio/music.h"

#include <array>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zeflow.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/menus/options.h"
#include "game/world/gameflow.h"

namespace {

constexpr int kTrackNameSize = 32;
constexpr int kPieceVolume = ZE_SOUND_MAX_VOLUME;

// The pieces' file names (placeholders a data set renames here): "Audio\_Music\music000_L" and
// "..._R" for the music pieces, "Audio\_CutScenes\cut118_L" and "..._R" for the cut-scene audio, the
// number being the piece's (its left row's).
struct TrackNames {
    char text[AUDIO_STREAMED_ROWS][kTrackNameSize];
};

constexpr void Append(char* out, int& at, const char* text) {
    while (*text) out[at++] = *text++;
}

constexpr TrackNames MakeTrackNames() {
    TrackNames names{};
    for (int row = 0; row < AUDIO_STREAMED_ROWS; ++row) {
        const int piece = row & ~1;
        char* out = names.text[row];
        int at = 0;
        Append(out, at, piece < MUSIC_CUT_SCENE_ROW ? "Audio\\_Music\\music" : "Audio\\_CutScenes\\cut");
        out[at++] = static_cast<char>('0' + piece / 100);
        out[at++] = static_cast<char>('0' + piece / 10 % 10);
        out[at++] = static_cast<char>('0' + piece % 10);
        Append(out, at, row & 1 ? "_R" : "_L");
    }
    return names;
}

constexpr TrackNames kTrackNames = MakeTrackNames();

constexpr std::array<AudioFileRow, AUDIO_STREAMED_ROWS + 1> MakeTrackTable() {
    std::array<AudioFileRow, AUDIO_STREAMED_ROWS + 1> rows{};
    for (int row = 0; row < AUDIO_STREAMED_ROWS; ++row)
        rows[row] = AudioFileRow{kTrackNames.text[row], 3763, row < MUSIC_CUT_SCENE_ROW ? 0 : 1, kPieceVolume};
    rows[AUDIO_STREAMED_ROWS] = AudioFileRow{nullptr, 0, 0, 0};
    return rows;
}

constexpr std::array<AudioFileRow, AUDIO_STREAMED_ROWS + 1> kTrackTable = MakeTrackTable();

const AudioFileRow* s_table;
int s_rowCount;
// Pieces whose left file was found missing: reported once per run, never opened again.
uint8_t s_missing[AUDIO_STREAMED_ROWS];

MusicStateRecord& M = MusicState;

int Off() { return SoundOff || MusicOff; }

int PieceValid(int piece) { return piece >= 0 && piece < s_rowCount; }

int Other(int track) { return 1 - track; }

int RowVolume(int piece) { return PieceValid(piece) ? s_table[piece].id : 0; }

int Truncate(float value) { return value <= 0.0f ? 0 : static_cast<int>(value); }

void VolumesApply() {
    ZeSoundStreamSetVolume(M.track, Truncate(RowVolume(M.current) * MusicVolumeScale * M.fade));
    ZeSoundStreamSetVolume(Other(M.track), Truncate((1.0f - M.fade) * RowVolume(M.other) * MusicVolumeScale));
}

int Opening(int track) { return ZeSoundStreamStatus(track) == 2; }

// The end of a fade: the old track paused (a return) or stopped (a new piece), steady from here.
void FadeEnd(int pauseOther) {
    M.fade = 1.0f;
    if (pauseOther) {
        ZeSoundStreamPause(Other(M.track));
    } else {
        ZeSoundStreamStop(Other(M.track));
        M.other = -1;
    }
    M.state = MUSIC_STEADY;
    M.settle = 0;
    VolumesApply();
}

// The end of a start on the current track: it plays at full volume, the other is stopped.
void StartEnd() {
    M.fade = 1.0f;
    M.state = MUSIC_STEADY;
    ZeSoundStreamStop(Other(M.track));
    M.other = -1;
    ZeSoundStreamPlay(M.track);
    ZeSoundStreamSetVolume(M.track, Truncate(RowVolume(M.current) * MusicVolumeScale));
    ZeSoundUpdate();
    M.settle = 0;
    M.requested = -1;
}

// Opens the piece's pair on the track. Returns 0 when its left file is missing (reported once).
int PairOpen(int piece, float startPosition, int track, int paused) {
    if (s_missing[piece]) return 0;
    const AudioFileRow* files = AudioFileTable;
    if (piece >= AudioFileRowCount || !ZeFileExists(files[piece].name)) {
        s_missing[piece] = 1;
        ZE_WARNING("MusicTrackOpen - cannot open \"%s\"", piece < AudioFileRowCount ? files[piece].name : "");
        return 0;
    }
    int tokens[10] = {3, piece, 2, paused, 6, 0, 10, 0, 0, 1};
    const double offset = startPosition;
    memcpy(&tokens[7], &offset, sizeof offset);
    ZeSoundStreamStartList(track, tokens);
    return 1;
}

}  // namespace

const AudioFileRow* const MusicTrackTable = kTrackTable.data();
MusicStateRecord MusicState = {MUSIC_IDLE, -1, 0, -1, 0, -1, 0, 0, 0, {0, 0}, 0.0f, 0.0f, nullptr};
float MusicVolumeScale = 1.0f;

void MusicTrackTableSet(const AudioFileRow* table) {
    // A new table starts the music from nothing.
    MusicState = MusicStateRecord{MUSIC_IDLE, -1, 0, -1, 0, -1, 0, 0, 0, {0, 0}, 0.0f, 0.0f, nullptr};
    memset(s_missing, 0, sizeof s_missing);
    s_table = table;
    s_rowCount = 0;
    while (table && s_rowCount < AUDIO_STREAMED_ROWS && table[s_rowCount].name) ++s_rowCount;
}

const AudioFileRow* MusicTrackTableGet() { return s_table; }

int MusicTrackRowCount() { return s_rowCount; }

void MusicTrackOpen(int piece, int, float startPosition, int track, int) {
    const int starting = M.state >= MUSIC_START;
    if (!PairOpen(piece, startPosition, track, starting)) ZeSoundStreamStop(track);
    M.opening = static_cast<int16_t>(track);
    M.startPosition = 0.0f;
    if (starting || M.state < MUSIC_STEADY || track == M.track) return;
    // From the steady state: the opened track becomes current with the new piece.
    M.other = M.current;
    M.track = static_cast<int16_t>(track);
    M.current = static_cast<int16_t>(piece);
    M.fade = 0.0f;
    M.state = MUSIC_WAIT_SLOW;
}

void MusicStart(int piece) {
    if (Off() || piece < 0 || !PieceValid(piece)) return;
    if (M.state == MUSIC_STEADY) {
        if (piece == M.current) {
            // Asked again for what plays: a start held for another piece is dropped, nothing restarts.
            M.pending = 0;
            M.requested = static_cast<int16_t>(piece);
            return;
        }
        if (piece == M.requested && !M.pending) return;
        M.other = M.requested = static_cast<int16_t>(piece);
        M.streamFlags[M.track] = 0;
        if (M.settle >= MUSIC_SETTLE_FRAMES) {
            M.pending = 0;
            MusicTrackOpen(piece, 0, M.startPosition, Other(M.track), 1);
        } else {
            M.pending = 1;
        }
        return;
    }
    if (M.state >= MUSIC_START && M.state <= MUSIC_START_HELD) {
        if (piece == M.current && !M.pending) return;
        M.current = M.other = M.requested = static_cast<int16_t>(piece);
        M.state = MUSIC_START;
        M.streamFlags[M.track] = 0;
        if (M.settle >= MUSIC_SETTLE_FRAMES) {
            M.pending = 0;
            MusicTrackOpen(piece, 0, M.startPosition, M.track, 1);
            M.settle = 0;
        } else {
            M.pending = 1;
        }
    }
}

void MusicUpdate(float dt) {
    ZeFlowNote("MusicUpdate");
    if (dt == 0.0f || M.state < MUSIC_STEADY || M.state > MUSIC_START_HELD) return;
    if ((M.state == MUSIC_WAIT_SLOW || M.state == MUSIC_WAIT_FAST) && !Opening(M.track))
        M.state = M.state == MUSIC_WAIT_FAST ? MUSIC_FADE_FAST : MUSIC_FADE_SLOW;
    switch (M.state) {
        case MUSIC_RETURN_SLOW:
        case MUSIC_RETURN_FAST:
        case MUSIC_FADE_SLOW:
        case MUSIC_FADE_FAST: {
            const int fast = M.state == MUSIC_RETURN_FAST || M.state == MUSIC_FADE_FAST;
            const int returning = M.state == MUSIC_RETURN_SLOW || M.state == MUSIC_RETURN_FAST;
            M.fade += dt * (fast ? 2.0f : 0.2f);
            if (M.fade >= 1.0f)
                FadeEnd(returning);
            else
                VolumesApply();
            return;
        }
        case MUSIC_START:
        case MUSIC_START_READY:
        case MUSIC_START_HELD:
            if (M.holdSource && (*M.holdSource & 2)) {
                M.hold = 0;
            } else {
                if (M.hold < MUSIC_HOLD_MAX) ++M.hold;
                if (M.hold > MUSIC_HOLD_FRAMES && M.current != -1 && M.state != MUSIC_START_HELD && !Opening(M.track) &&
                    !M.pending)
                    StartEnd();
            }
            break;
        case MUSIC_STEADY: break;
        default:  // waiting while a stream opens
            return;
    }
    if (Opening(M.opening)) return;
    if (M.settle < MUSIC_SETTLE_MAX) ++M.settle;
    if (M.settle > MUSIC_SETTLE_FRAMES && M.pending) MusicStart(M.requested);
}

void MusicReturn(int mode) {
    if (Off() || M.other == -1) return;
    const int wasReturning = M.state == MUSIC_RETURN_SLOW || M.state == MUSIC_RETURN_FAST;
    M.track = static_cast<int16_t>(Other(M.track));
    const int16_t piece = M.current;
    M.current = M.other;
    M.other = piece;
    ZeSoundStreamPlay(M.track);
    if (mode == 1) {
        ZeSoundStreamSetVolume(M.track, Truncate(RowVolume(M.current) * MusicVolumeScale));
        ZeSoundStreamPause(Other(M.track));
        ZeSoundStreamSetVolume(Other(M.track), 0);
        M.state = MUSIC_STEADY;
        M.fade = 1.0f;
    } else {
        M.fade = wasReturning ? 1.0f - M.fade : 0.0f;
        ZeSoundStreamSetVolume(M.track, Truncate(RowVolume(M.current) * M.fade));
        M.state = mode == 3 ? MUSIC_RETURN_FAST : MUSIC_RETURN_SLOW;
    }
    ZeSoundUpdate();
}

void MusicPlayNowEx(int piece, int mode) {
    if (Off() || !PieceValid(piece)) return;
    // What is under way ends at once.
    switch (M.state) {
        case MUSIC_RETURN_SLOW:
        case MUSIC_RETURN_FAST: FadeEnd(1); break;
        case MUSIC_FADE_SLOW:
        case MUSIC_FADE_FAST:
        case MUSIC_WAIT_SLOW:
        case MUSIC_WAIT_FAST: FadeEnd(0); break;
        case MUSIC_START:
        case MUSIC_START_READY:
        case MUSIC_START_HELD:
            if (M.current != -1)
                StartEnd();
            else
                M.state = MUSIC_IDLE;
            break;
        default: break;
    }
    M.pending = 0;
    if (M.state != MUSIC_STEADY || M.current == -1) {
        // Nothing plays: the piece opens on the current track.
        M.state = MUSIC_STEADY;
        ZeSoundStreamStop(Other(M.track));
        M.other = -1;
        MusicTrackOpen(piece, 0, M.startPosition, M.track, 1);
        M.current = static_cast<int16_t>(piece);
        M.fade = 0.0f;
    } else {
        MusicTrackOpen(piece, 0, M.startPosition, Other(M.track), 1);
    }
    if (mode == 1) {
        M.state = MUSIC_WAIT_FAST;
    } else {
        M.state = MUSIC_WAIT_SLOW;
        M.fade = 1.0f;
    }
    M.settle = 0;
    M.requested = static_cast<int16_t>(piece);
}

void MusicPlayNow(int piece, int mode) { MusicPlayNowEx(piece, mode); }

void MusicRefresh() {
    M.pending = 0;
    VolumesApply();
}

void MusicVolumesApply() { VolumesApply(); }

void MusicSetStartTime(float seconds) { M.startPosition = seconds; }

int MusicCurrentPiece() { return M.current; }

int MusicCurrentState() { return M.state; }

void MusicStop() {
    ZeSoundStreamStop(0);
    ZeSoundStreamStop(1);
    M.state = MUSIC_IDLE;
    M.current = M.other = M.requested = -1;
    M.pending = 0;
    M.fade = 0.0f;
}

void MusicLevelStart(int word) {
    const int piece = DynamicMusicLevelPiece(word);
    if (piece < 0 || piece == M.current) return;
    if (M.state < MUSIC_STEADY || (M.state >= MUSIC_RETURN_SLOW && M.state <= MUSIC_WAIT_FAST))
        MusicPlayNow(piece, 0);
    else
        MusicStart(piece);
}

void CutSceneMusicStart(int music, int mode, void*) {
    M.state = static_cast<int16_t>(mode == MUSIC_START_HELD ? MUSIC_START_HELD : MUSIC_START);
    MusicStart(music);
}

void CutSceneNoMusicStart(void*, int) {}

int CutSceneMusicReady() {
    if (M.state == MUSIC_STEADY) return !Opening(M.track);
    if (M.state == MUSIC_START_HELD && !Opening(M.track)) M.state = MUSIC_START_READY;
    return 0;
}

int CutSceneMusicStatus() { return Opening(M.opening) ? 2 : 0; }
