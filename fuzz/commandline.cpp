// The command-line split and its interpretation from arbitrary text.

#include "fuzzcheck.h"

#include "files/commandline.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tollendar::CommandLineSplit split = tollendar::splitCommandLine(line);
    // The path must stand at the very start of the line exactly as typed, quotes included, since
    // the next check cuts it off by its length alone.
    FUZZ_CHECK(line.startsWith(split.programPath));
    FUZZ_CHECK(line.mid(split.programPath.size()).trimmed() == split.argument);

    const tollendar::CommandLineOpen open = tollendar::interpretCommandLine(line);
    using Action = tollendar::CommandLineOpen::Action;
    if (open.action == Action::OpenFile) {
        // A line opens a file only when its argument ends in .tnd and a closing quote, while the
        // names taken from it hold no quotes.
        FUZZ_CHECK(split.argument.endsWith(QLatin1String(".tnd\"")));
        FUZZ_CHECK(!open.file.contains(u'"') && !open.programFolder.contains(u'"'));
    } else {
        FUZZ_CHECK(open.file.isEmpty() && open.programFolder.isEmpty());
    }
    return 0;
}
