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

    // What a short read or write is reported with: the file, and the system's error number of
    // the last Read or Write (0 when the system reported none). A stream over memory has neither.
    virtual std::string ErrorPath() const { return {}; }
    virtual int LastSystemError() const { return 0; }
};

// A stream over memory the stream owns. It grows on write by doubling its room, and never clears
// memory it is about to fill: a load reads straight into it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;

    std::uint8_t* Memory() { return memory_; }
    const std::uint8_t* Memory() const { return memory_; }
    std::span<const std::uint8_t> Bytes() const { return {memory_, static_cast<std::size_t>(size_)}; }
    void Clear();
    // Room for capacity bytes without moving them again. Raises std::bad_alloc.
    void Reserve(std::int64_t capacity);
    // The whole file in one block of the size the system reports, and whatever the file has grown
    // by meanwhile; stands at its start.
    void LoadFromFile(const std::string& fileName);
    // Everything from source's position to its end, also from a pipe whose size nobody knows,
    // and stands at its start; raises EReadError when the source fails before its end.
    void LoadFromStream(TStream& source);
    // Replaces the file whole (ReplaceFileAtomically).
    void SaveToFile(const std::string& fileName) const;

private:
    // Appends what source gives until its end; geometric growth for a source of unknown size.
    void ReadToEnd(TStream& source);

    std::uint8_t* memory_ = nullptr;  // owned; from malloc, so that growth may move no bytes
    std::int64_t size_ = 0;
    std::int64_t capacity_ = 0;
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

// A stream over an open file handle that it does not own, standard input and output among
// them; name is what its errors report. A read from a pipe waits for every byte asked for
// until the writer is done; a short read of a regular file means its end.
class THandleStream : public TStream {
public:
    THandleStream(int handle, std::string name);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;
    std::int64_t Size() override;

    int Handle() const { return fd_; }
    const std::string& Name() const { return name_; }
    std::string ErrorPath() const override { return name_; }
    int LastSystemError() const override { return lastError_; }

private:
    std::string name_;
    int fd_;
    int lastError_ = 0;
    bool regularFile_ = false;
};

// A stream over a file it opens and closes. Share modes are kept among cooperating programs
// with advisory locks: a deny-write reader holds a shared lock, so a writer's exclusive lock is
// refused.
class TFileStream : public THandleStream {
public:
    // Raises EFCreateError (fmCreate) or EFOpenError when the file cannot be opened.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;

    const std::string& FileName() const { return Name(); }
};

}  // namespace norvaldi
