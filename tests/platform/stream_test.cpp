/*
 * Exercises the stream classes: memory streams that read short at the end and grow with zeros,
 * file streams whose sharing modes admit or refuse other opens, and handle streams over pipes.
 * Failures to open, read and write are checked through ErrorText in English and Japanese. The
 * English text carries the path or stream name and the system's reason; the Japanese open texts
 * place the path inside the sentence, and the Japanese read and write texts are generic.
 */
#include "platform/stream.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::TempDir;

TEST(MemoryStream, ReadsWhatWasWrittenAndStopsAtTheEnd) {
    TMemoryStream stream;
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    stream.WriteBuffer(data, 5);
    EXPECT_EQ(stream.Size(), 5);
    stream.SetPosition(3);
    std::uint8_t out[4] = {};
    // Read returns what is left, 2 of the 4 bytes asked for from position 3 of 5, and then 0 at
    // the end.
    EXPECT_EQ(stream.Read(out, 4), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(stream.Read(out, 4), 0);
    stream.SetPosition(4);
    // ReadBuffer throws instead of returning short: only 1 of the 2 bytes remains after position
    // 4.
    EXPECT_THROW(stream.ReadBuffer(out, 2), EReadError);
}

TEST(MemoryStream, WritingPastTheEndGrowsWithZeros) {
    TMemoryStream stream;
    // The write at position 3 grows the stream to 4 bytes, with bytes 0 to 2 zero.
    stream.Seek(3, TSeekOrigin::soBeginning);
    const std::uint8_t byte = 9;
    stream.WriteBuffer(&byte, 1);
    ASSERT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Memory()[0], 0);
    EXPECT_EQ(stream.Memory()[3], 9);
}

TEST(FileStream, SaveAndLoadRoundTrip) {
    TempDir dir;
    TMemoryStream out;
    const std::uint8_t data[] = {0x89, 'P', 'N', 'G'};
    out.WriteBuffer(data, 4);
    out.SaveToFile(dir.File("a.bin"));
    TMemoryStream in;
    in.LoadFromFile(dir.File("a.bin"));
    ASSERT_EQ(in.Size(), 4);
    EXPECT_EQ(Bytes(in.Memory(), in.Memory() + 4), Bytes(data, data + 4));
}

TEST(FileStream, OpenErrorsNameTheFile) {
    TempDir dir;
    try {
        TFileStream stream(dir.File("missing.png"), fmOpenRead | fmShareDenyWrite);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // The message must name the file, not just the failure.
        EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos);
    }
    // Creating a file inside a folder that does not exist throws the create error, not the open
    // error.
    EXPECT_THROW(TFileStream(dir.File("no/such/folder.png"), fmCreate), EFCreateError);
}

// A way to open a file that fails, and what its error says.
struct OpenErrorCase {
    const char* name;
    std::string file;  // in the test's folder
    unsigned mode;
    std::string english;   // after the path
    std::string japanese;  // with % for the path
};

TEST(FileStream, AnOpenErrorCarriesThePathAndTheSystemsReason) {
    TempDir dir;
    testing::WriteBytes(dir.File("kept.png"), {1, 2, 3});
    // This stream stays open for the whole loop, so the last two cases meet a file that is in use.
    TFileStream writer(dir.File("kept.png"), fmOpenReadWrite | fmShareExclusive);
    std::filesystem::create_directory(dir.path() / "folder.png");
    const OpenErrorCase cases[] = {
        {"missing file", "missing.png", fmOpenRead | fmShareDenyWrite, ": cannot open file: No such file or directory",
         "ファイル % を開けません"},
        {"missing folder", "no/x.png", fmCreate, ": cannot create file: No such file or directory",
         "ファイル % を作成できません"},
        {"a folder", "folder.png", fmOpenRead | fmShareDenyWrite, ": cannot open file: Is a directory",
         "ファイル % を開けません"},
        {"kept by a writer", "kept.png", fmOpenRead | fmShareDenyWrite,
         ": cannot open file: the file is in use by another program", "ファイル % を開けません"},
        {"created while kept", "kept.png", fmCreate, ": cannot create file: the file is in use by another program",
         "ファイル % を作成できません"},
    };
    for (const OpenErrorCase& c : cases) {
        const std::string path = dir.File(c.file);
        try {
            TFileStream stream(path, c.mode);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const EStreamError& e) {
            std::string japanese = c.japanese;
            // Only the first % is replaced; each Japanese text has exactly one.
            japanese.replace(japanese.find('%'), 1, path);
            EXPECT_EQ(ErrorText(e, Language::English), path + c.english) << c.name;
            EXPECT_EQ(ErrorText(e, Language::Japanese), japanese) << c.name;
        }
    }
    // Refused, the kept file is left as it was rather than emptied first.
    EXPECT_EQ(testing::ReadBytes(dir.File("kept.png")), (Bytes{1, 2, 3}));
}

TEST(HandleStream, AMemoryStreamLoadsAPipeToItsEndWhateverPiecesItComesIn) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    Bytes sent(200000);
    // The bytes vary with both i and i / 256, so a lost, repeated or reordered piece changes the
    // result.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    // A pipe holds only a limited buffer, so the writer runs on its own thread while the stream
    // loads; writing all 200000 bytes first could block for good. Closing the write end is what
    // ends the input.
    std::thread writer([&] {
        constexpr std::size_t kPiece = 997;
        // 200 pieces of 997 bytes and a last one of 600, so the data arrives split at odd places.
        for (std::size_t at = 0; at < sent.size(); at += kPiece) {
            const std::size_t n = std::min(kPiece, sent.size() - at);
            if (::write(ends[1], sent.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        ::close(ends[1]);
    });
    THandleStream input(ends[0], "-");
    TMemoryStream loaded;
    // The load must keep reading until the writer closes its end, whatever size each read returns.
    loaded.LoadFromStream(input);
    // The join comes after the load, because the load ends only once the writer has closed its
    // end.
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(Bytes(loaded.Memory(), loaded.Memory() + loaded.Size()), sent);
    // After loading, the memory stream stands at its start.
    EXPECT_EQ(loaded.Position(), 0);
}

TEST(HandleStream, AFailedReadCarriesTheNameAndTheSystemsReason) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Reading from the write end of a pipe fails with a bad descriptor, which gives a read failure
    // with no file involved.
    THandleStream writingEnd(ends[1], "-");
    TMemoryStream loaded;
    try {
        loaded.LoadFromStream(writingEnd);
        ADD_FAILURE() << "read the writing end of a pipe";
    } catch (const EReadError& e) {
        EXPECT_EQ(ErrorText(e, Language::English), "-: read error: Bad file descriptor");
        // The Japanese text carries neither the name nor the reason.
        EXPECT_EQ(ErrorText(e, Language::Japanese), "ストリームの読み込みエラー");
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(FileStream, AFailedWriteCarriesThePathAndTheSystemsReason) {
    // On Linux, /dev/full accepts the open but fails every write for lack of space.
    TFileStream full("/dev/full", fmOpenWrite | fmShareDenyNone);
    const std::uint8_t byte = 0;
    try {
        full.WriteBuffer(&byte, 1);
        FAIL() << "wrote to a full device";
    } catch (const EWriteError& e) {
        EXPECT_EQ(ErrorText(e, Language::English), "/dev/full: write error: No space left on device");
        EXPECT_EQ(ErrorText(e, Language::Japanese), "ストリームへの書き込みエラー");
    }
}

TEST(FileStream, AFolderCannotBeOpenedAsAFile) {
    TempDir dir;
    // The test's own folder, opened as a file, must fail at the open rather than at the first
    // read.
    EXPECT_THROW(TFileStream(dir.path().string(), fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST(FileStream, DenyWriteReadersShareButKeepWritersOut) {
    TempDir dir;
    testing::WriteBytes(dir.File("f"), {1, 2, 3});
    TFileStream reader(dir.File("f"), fmOpenRead | fmShareDenyWrite);
    // Two deny-write readers share the file, but an exclusive writer and a create are both refused
    // while one of them holds it.
    EXPECT_NO_THROW(TFileStream(dir.File("f"), fmOpenRead | fmShareDenyWrite));
    EXPECT_THROW(TFileStream(dir.File("f"), fmOpenWrite | fmShareExclusive), EFOpenError);
    EXPECT_THROW(TFileStream(dir.File("f"), fmCreate), EFCreateError);
}

TEST(FileStream, AWriterKeepsDenyWriteReadersOut) {
    TempDir dir;
    testing::WriteBytes(dir.File("f"), {1, 2, 3});
    TFileStream writer(dir.File("f"), fmOpenReadWrite | fmShareExclusive);
    EXPECT_THROW(TFileStream(dir.File("f"), fmOpenRead | fmShareDenyWrite), EFOpenError);
    // Only the deny-write reader is refused; a reader that denies nothing is let in beside the
    // writer.
    EXPECT_NO_THROW(TFileStream(dir.File("f"), fmOpenRead | fmShareDenyNone));
}

}  // namespace
}  // namespace norvaldi
