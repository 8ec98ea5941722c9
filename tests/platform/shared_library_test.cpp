// The system libraries a back end opens when it first starts: what opens and is found, and a missing
// library or function reported in words that say what cannot start.
#include <gtest/gtest.h>

#include "engine/core/zeconsole.h"
#include "platform/sys/shared_library.h"
#include "support/capture.h"

namespace {

TEST(SharedLibrary, OpensAndFindsOrReportsWhatIsMissing) {
    struct Case {
        const char* what;
        const char* file;
        const char* function;
        int opens;
        bool finds;
        const char* report;  // null: nothing is reported
    };
    const Case cases[] = {
        {"a function the library has", "libm.so.6", "cos", 1, true, nullptr},
        {"a function the library lacks", "libm.so.6", "no_such_function", 1, false,
         "test: libm.so.6 has no no_such_function; the test back end cannot start"},
        {"a library the system lacks", "libno-such-library.so.0", "cos", 0, false,
         "test: cannot open libno-such-library.so.0 ("},
    };
    ZeConsoleInstallPlatformHook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        PlatSharedLibrary library = {c.file, "test", "the test back end cannot start", nullptr};
        EXPECT_EQ(PlatSharedLibraryOpen(&library), c.opens);
        double (*cosine)(double) = nullptr;
        EXPECT_EQ(PlatSharedLibraryFind(library, c.function, &cosine), c.finds);
        if (c.finds) {
            EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
        }
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
            EXPECT_TRUE(reports.Has("; the test back end cannot start")) << reports.All();
        } else {
            EXPECT_TRUE(reports.Lines().empty()) << reports.All();
        }
    }
}

}  // namespace
