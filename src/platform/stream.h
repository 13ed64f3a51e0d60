#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace norvaldi {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Abstract byte stream. Read and Write move as many bytes as they can and say how many;
// ReadBuffer and WriteBuffer insist on all of them and raise EReadError / EWriteError.
class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t newSize) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    virtual std::int64_t Size();

    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from source's position (all of source when count is 0).
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A stream over memory the stream owns; grows on write.
class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;

    std::uint8_t* Memory() { return bytes_.data(); }
    const std::uint8_t* Memory() const { return bytes_.data(); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    void Clear();
    void Reserve(std::int64_t capacity) { bytes_.reserve(static_cast<std::size_t>(capacity)); }
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// Open modes and share modes of a file stream, or-ed together.
enum : unsigned {
    fmCreate = 0xFFFF,
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
};

// A stream over an open file. Share modes are kept among cooperating programs with advisory
// locks: a deny-write reader holds a shared lock, so a writer's exclusive lock is refused.
class TFileStream : public TStream {
public:
    // Raises EFCreateError (fmCreate) or EFOpenError when the file cannot be opened.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;
    std::int64_t Size() override;

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
    bool regularFile_ = false;  // a short read then means the end of the file
};

}  // namespace norvaldi
