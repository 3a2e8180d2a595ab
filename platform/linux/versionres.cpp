/*
 * Reads a named section's bytes from an ELF file in the host's byte order. ReadVersionResource
 * checks the file type, magic and byte order, then findSection, built for ELF32 or ELF64 headers,
 * walks the section header table through bounds-checked preads. Errors come back as errno values:
 * ENOEXEC for malformed or foreign files, ENODATA when the section is absent, EFBIG when it
 * exceeds 1 MiB.
 */
#include "platform.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSectionName[] = ".brisklet_version";
// A version resource is a few hundred bytes; anything far larger is not ours.
constexpr uint64_t kMaxBlob = 1 << 20;

// Closes its descriptor on destruction, so each early return in ReadVersionResource closes the
// file.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool readAt(int fd, void* buf, size_t len, uint64_t offset, uint64_t fileSize)
{
    // Written as len > fileSize - offset so that offset + len cannot overflow; any range past the
    // stat size fails before pread.
    if (offset > fileSize || len > fileSize - offset)
        return false;
    size_t done = 0;
    while (done < len) {
        const ssize_t n =
            pread(fd, static_cast<char*>(buf) + done, len - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file, for instance when the file shrank after fstat, and counts as
        // failure.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

struct Section
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t name = 0;
    uint32_t type = 0;
};

// Reads the section headers of an ELF32 or ELF64 file of the host's byte order.
template <typename Ehdr, typename Shdr> int findSection(int fd, uint64_t fileSize, QByteArray* blob)
{
    Ehdr eh;
    if (!readAt(fd, &eh, sizeof eh, 0, fileSize))
        return ENOEXEC;
    // The entry size must equal the struct being read, or every later header would be misread.
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return ENODATA;
    auto sectionAt = [&](uint64_t index, Section* out) {
        Shdr sh;
        if (!readAt(fd, &sh, sizeof sh, uint64_t(eh.e_shoff) + index * sizeof(Shdr), fileSize))
            return false;
        out->offset = sh.sh_offset;
        out->size = sh.sh_size;
        out->name = sh.sh_name;
        out->type = sh.sh_type;
        return true;
    };
    Section names;
    if (!sectionAt(eh.e_shstrndx, &names) || names.size > kMaxBlob)
        return ENOEXEC;
    QByteArray table(qsizetype(names.size), Qt::Uninitialized);
    if (!readAt(fd, table.data(), size_t(table.size()), names.offset, fileSize))
        return ENOEXEC;
    for (uint64_t i = 0; i < eh.e_shnum; ++i) {
        Section s;
        if (!sectionAt(i, &s))
            return ENOEXEC;
        // SHT_NOBITS sections hold no file bytes, and a name offset outside the table cannot be
        // read.
        if (s.name >= uint64_t(table.size()) || s.type == SHT_NOBITS)
            continue;
        const char* name = table.constData() + s.name;
        const size_t room = size_t(table.size()) - s.name;
        // A name with no NUL before the table ends is skipped rather than read past the table.
        if (strnlen(name, room) == room || strcmp(name, kSectionName) != 0)
            continue;
        if (s.size > kMaxBlob)
            return EFBIG;
        blob->resize(qsizetype(s.size));
        if (!readAt(fd, blob->data(), size_t(s.size), s.offset, fileSize))
            return ENOEXEC;
        return 0;
    }
    return ENODATA;
}

} // namespace

bool ReadVersionResource(const QString& file, QByteArray* blob, int* error)
{
    blob->clear();
    const Fd fd(open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        *error = errno;
        return false;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        *error = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? EISDIR : ENOEXEC;
        return false;
    }
    const uint64_t size = uint64_t(st.st_size);
    unsigned char ident[EI_NIDENT];
    if (!readAt(fd.get(), ident, sizeof ident, 0, size) || memcmp(ident, ELFMAG, SELFMAG) != 0) {
        *error = ENOEXEC;
        return false;
    }
    const bool hostLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    // Headers are read raw into host structs, so only the host's byte order parses correctly.
    if (ident[EI_DATA] != (hostLittle ? ELFDATA2LSB : ELFDATA2MSB)) {
        *error = ENOEXEC;
        return false;
    }
    int err = ENOEXEC;
    if (ident[EI_CLASS] == ELFCLASS64)
        err = findSection<Elf64_Ehdr, Elf64_Shdr>(fd.get(), size, blob);
    else if (ident[EI_CLASS] == ELFCLASS32)
        err = findSection<Elf32_Ehdr, Elf32_Shdr>(fd.get(), size, blob);
    if (err != 0) {
        // findSection may have resized the blob before failing, so it is emptied again.
        blob->clear();
        *error = err;
        return false;
    }
    return true;
}

} // namespace platform
