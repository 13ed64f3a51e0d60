/*
 * Wraps a source stream so that reads come out of a refillable buffer. Read drains buffer_ and
 * calls Fill when it is empty, and a request at least as large as the buffer skips the buffer.
 * sourcePosition_ tracks where the source stands, so the caller's position is sourcePosition_
 * minus the unread bytes; Seek uses this to answer position queries and short forward skips
 * without touching the source.
 */
#include "platform/buffered_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/exceptions.h"

namespace norvaldi {

TBufferedReadStream::TBufferedReadStream(TStream& source, std::size_t bufferSize)
    : source_(source), buffer_(bufferSize), sourcePosition_(source.Position()) {}

// Replaces the buffer's contents with the next chunk of the source. A zero or negative read leaves
// it empty and returns false.
bool TBufferedReadStream::Fill() {
    next_ = 0;
    std::int64_t n = source_.Read(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
    end_ = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
    sourcePosition_ += static_cast<std::int64_t>(end_);
    return end_ > 0;
}

std::int64_t TBufferedReadStream::Read(void* buffer, std::int64_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        if (Buffered() == 0) {
            // A large read goes straight to the caller's memory.
            if (count - done >= static_cast<std::int64_t>(buffer_.size())) {
                std::int64_t n = source_.Read(out + done, count - done);
                if (n > 0) sourcePosition_ += n;
                // Bytes already copied from the buffer count toward the result; a failed direct
                // read adds nothing to it.
                return done + std::max<std::int64_t>(n, 0);
            }
            // The source is exhausted or failing, so the loop ends and the caller gets a count
            // below what it asked for.
            if (!Fill()) break;
        }
        std::int64_t n = std::min(count - done, Buffered());
        std::memcpy(out + done, buffer_.data() + next_, static_cast<std::size_t>(n));
        next_ += static_cast<std::size_t>(n);
        done += n;
    }
    return done;
}

std::int64_t TBufferedReadStream::Write(const void*, std::int64_t) { throw EWriteError(); }

void TBufferedReadStream::SetSize(std::int64_t) { throw EWriteError(); }

std::int64_t TBufferedReadStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Position as the caller sees it. For example, sourcePosition_ 100 with 30 unread bytes gives
    // 70.
    std::int64_t position = sourcePosition_ - Buffered();
    if (origin == TSeekOrigin::soCurrent && offset == 0) return position;
    // An offset of exactly Buffered() empties the buffer, and the next Read refills it from where
    // the source already stands.
    if (origin == TSeekOrigin::soCurrent && offset > 0 && offset <= Buffered()) {
        next_ += static_cast<std::size_t>(offset);
        return position + offset;
    }
    // Any other seek throws the buffer away; a relative seek becomes absolute from the caller's
    // position, because the source stands further on.
    std::int64_t target = origin == TSeekOrigin::soCurrent ? position + offset : offset;
    std::int64_t reached =
        source_.Seek(target, origin == TSeekOrigin::soEnd ? TSeekOrigin::soEnd : TSeekOrigin::soBeginning);
    // On failure the buffer and position stay as they were.
    if (reached < 0) return reached;
    sourcePosition_ = reached;
    next_ = end_ = 0;
    return sourcePosition_;
}

}  // namespace norvaldi
