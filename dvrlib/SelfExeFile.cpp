#include "dvrlib/SelfExeFile.h"

#include "dvrlib/DvrByteOrder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The here-document's end line: twelve characters, more than the header
// can hold in one line once its fixed bytes and NULs are left aside.
constexpr char kDelimiter[] = "KUV_SELF_EXE";
// The launcher's length, padded: a size whose bytes hold no letter.
constexpr std::size_t kLoaderSize = 2048;

// The first 28 bytes: the interpreter line and the here-document's start.
constexpr char kHead[] = "#!/bin/sh\n:<<'KUV_SELF_EXE'\n";
static_assert(sizeof(kHead) - 1 == SelfExeHeader::kOffset);

// What runs after the header. The header's words are read with od, byte by
// byte, so the host's byte order does not matter.
constexpr char kBody[] =
    "\nKUV_SELF_EXE\n"
    "# A self-playing video clip: this launcher, the clip, then the player\n"
    "# program. The words at offset 28 locate the clip and the player.\n"
    "self=$0\n"
    "word() {\n"
    "    od -An -tu1 -j\"$1\" -N4 -- \"$self\" | {\n"
    "        read -r a b c d && echo $((a + 256 * (b + 256 * (c + 256 * d))))\n"
    "    }\n"
    "}\n"
    "if [ \"$(word 28)\" != 2007743095 ]; then\n"
    "    echo \"$self: not a self-playing clip\" >&2\n"
    "    exit 1\n"
    "fi\n"
    "size=$(word 56)\n"
    "dir=$(mktemp -d \"${TMPDIR:-/tmp}/kuv-player.XXXXXX\") || exit 1\n"
    "trap 'rm -rf -- \"$dir\"' EXIT\n"
    "trap 'exit 130' HUP INT TERM\n"
    "if ! tail -c \"$size\" -- \"$self\" > \"$dir/kuv-player\" || ! chmod 700 \"$dir/kuv-player\"; then\n"
    "    echo \"$self: the player cannot be written to $dir\" >&2\n"
    "    exit 1\n"
    "fi\n"
    "\"$dir/kuv-player\" \"$@\" -- \"$self\"\n"
    "exit $?\n";

std::vector<BYTE> MakeLoader()
{
    std::vector<BYTE> bytes(kLoaderSize, '\n');
    std::memcpy(bytes.data(), kHead, sizeof(kHead) - 1);
    std::memset(bytes.data() + SelfExeHeader::kOffset, 0, SelfExeHeader::kSize);
    static_assert(SelfExeHeader::kOffset + SelfExeHeader::kSize + sizeof(kBody) - 1 <= kLoaderSize);
    std::memcpy(bytes.data() + SelfExeHeader::kOffset + SelfExeHeader::kSize, kBody, sizeof(kBody) - 1);
    return bytes;
}

bool Fail(std::string* error, const char* what)
{
    if (error)
        *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

// Writes all of it at offset; false on a short write.
bool WriteAllAt(int fd, const BYTE* data, std::size_t length, off_t offset)
{
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

void SelfExeHeader::Write(BYTE* bytes) const
{
    const DWORD words[8] = {marker, stamp, version, format, clipStart, clipLength, clipEnd, playerSize};
    for (int n = 0; n < 8; ++n)
        WriteLE32(bytes + 4 * n, words[n]);
}

const std::vector<BYTE>& SelfExeLoader()
{
    static const std::vector<BYTE> loader = MakeLoader();
    return loader;
}

bool SelfExeHeaderIsSafe(const BYTE* header)
{
    // The header starts a line and the launcher ends it. One shell drops
    // NULs from its input, another cuts a line at one: neither reading of
    // any line may give the end line.
    const std::string delimiter(kDelimiter);
    std::string withoutNuls;
    std::string beforeNul;
    bool cut = false;
    for (DWORD n = 0; n <= SelfExeHeader::kSize; ++n) {
        const BYTE c = n < SelfExeHeader::kSize ? header[n] : '\n';
        if (c == '\n') {
            if (withoutNuls == delimiter || beforeNul == delimiter)
                return false;
            withoutNuls.clear();
            beforeNul.clear();
            cut = false;
        } else if (c == 0) {
            cut = true;
        } else {
            withoutNuls += char(c);
            if (!cut)
                beforeNul += char(c);
        }
    }
    return true;
}

bool WriteSelfExeFile(const char* path, DWORD loaderSize, const std::vector<BYTE>& player, DWORD stamp,
                      std::string* error)
{
    if (!path || !*path) {
        errno = ENOENT;
        return Fail(error, "no file");
    }
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, "the file cannot be opened");
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = errno ? errno : EINVAL;
        const bool failed = Fail(error, "not a file");
        ::close(fd);
        return failed;
    }
    const off_t length = info.st_size;
    if (loaderSize < SelfExeHeader::kOffset + SelfExeHeader::kSize || length <= off_t(loaderSize) ||
        length + off_t(player.size()) > off_t(0xFFFFFFFFu) || player.empty()) {
        ::close(fd);
        errno = EINVAL;
        return Fail(error, "no clip behind the launcher, or no player");
    }
    SelfExeHeader header;
    header.stamp = stamp;
    header.clipStart = loaderSize;
    header.clipLength = DWORD(length) - loaderSize;
    header.clipEnd = DWORD(length);
    header.playerSize = DWORD(player.size());
    BYTE bytes[SelfExeHeader::kSize];
    header.Write(bytes);
    if (!SelfExeHeaderIsSafe(bytes)) {
        ::close(fd);
        errno = EINVAL;
        return Fail(error, "the header would end the launcher's here-document");
    }
    BYTE before[SelfExeHeader::kSize] = {};
    if (::pread(fd, before, sizeof(before), SelfExeHeader::kOffset) != ssize_t(sizeof(before))) {
        const bool failed = Fail(error, "the launcher cannot be read");
        ::close(fd);
        return failed;
    }
    if (!WriteAllAt(fd, player.data(), player.size(), length)) {
        const bool failed = Fail(error, "the player cannot be appended");
        // The file as it was: the clip behind its launcher.
        (void)!::ftruncate(fd, length);
        ::close(fd);
        return failed;
    }
    if (!WriteAllAt(fd, bytes, sizeof(bytes), SelfExeHeader::kOffset)) {
        const bool failed = Fail(error, "the header cannot be written");
        (void)!::ftruncate(fd, length);
        (void)!WriteAllAt(fd, before, sizeof(before), SelfExeHeader::kOffset);
        ::close(fd);
        return failed;
    }
    // Runnable by whoever may read it.
    const mode_t mode = info.st_mode & 0777;
    (void)!::fchmod(fd, mode | ((mode & 0444) >> 2));
    if (::close(fd) != 0)
        return Fail(error, "the file cannot be closed");
    return true;
}
