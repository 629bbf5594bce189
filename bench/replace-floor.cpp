// The floor for tollendar-make --batch: a program that does nothing but
// replace each file a batch list names (the field after the tab) with the
// bytes of one picture, atomically, as the project's file replacement does
// it: a temporary beside the target, the bytes written, the permissions of a
// new file given, closed, renamed over the target. Like the SWF writer it
// does not wait for the disk (no fdatasync).
//
//   replace-floor PICTURE LIST

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "replace-floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void writeAll(int fd, const std::vector<char> &bytes, const std::string &name)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count <= 0)
            fail(name);
        done += std::size_t(count);
    }
}

void replaceWith(const std::string &target, const std::vector<char> &bytes, mode_t permissions)
{
    const std::size_t slash = target.rfind('/');
    std::string temporary = (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) + "/.floor-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(temporary);
    writeAll(fd, bytes, temporary);
    if (::fchmod(fd, permissions) != 0 || ::close(fd) != 0)
        fail(temporary);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        fail(target);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: replace-floor PICTURE LIST\n");
        return 2;
    }
    std::ifstream picture(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(picture), std::istreambuf_iterator<char>()};
    if (!picture.eof() && picture.fail())
        fail(argv[1]);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t permissions = 0666 & ~mask;

    std::ifstream list(argv[2]);
    if (!list)
        fail(argv[2]);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            replaceWith(line.substr(tab + 1), bytes, permissions);
    }
    return 0;
}
