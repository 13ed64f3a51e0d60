// Times the main window's batch, clicked as a person clicks it on the offscreen platform,
// against "norvaldi-cli tag" on the same files in the same run; then how long the window takes
// to take many entries from its command line, its Add dialog and a drop, and to delete them.
//
//     window_bench [--rounds N] [COUNT...]
//
// Batches of COUNT files (1000 and 10000 when none is given), each timed N times (5); the
// entries are timed with the last count.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/file_names.h"
#include "desktop/modal_runner.h"
#include "desktop/uniform_list_view.h"
#include "support/temp_dir.h"
#include "tag_batch.h"

namespace {

using namespace norvaldi;
using namespace norvaldi::bench;

struct Options {
    int rounds = 5;
    std::vector<int> counts;
};

// Every failure prints one line on stderr and ends the program with status 1.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "window_bench: %s\n", what.c_str());
    std::exit(1);
}

// Answers the Add dialog with the files a person chose; nothing else may ask.
class TChosenFiles : public TModalRunner {
public:
    // Installs itself as the application's modal runner when constructed and restores the previous
    // runner when destroyed, so an object's scope bounds which dialogs it answers. Copying is
    // deleted so the restore happens once.
    explicit TChosenFiles(std::vector<std::string> files)
        : files_(std::move(files)), previous_(Application->SetModalRunner(this)) {}
    ~TChosenFiles() override { Application->SetModalRunner(previous_); }
    TChosenFiles(const TChosenFiles&) = delete;
    TChosenFiles& operator=(const TChosenFiles&) = delete;

    // The request is ignored: every file dialog gets the same list, and an empty list answers with
    // no files.
    std::optional<std::vector<std::string>> RunFileDialog(const TFileDialogRequest&) override { return files_; }
    // Fail never returns, so no value is needed.
    int RunMessageBox(const TMessageBoxRequest& request) override { Fail("the window asked: " + request.text); }
    void ReportException(const std::string& message) override { Fail("the window reported: " + message); }

private:
    std::vector<std::string> files_;
    TModalRunner* previous_;
};

// The program's windows as start-up makes them with these arguments, the main window shown.
void StartWith(const std::vector<std::string>& arguments) {
    // Old forms go first, so each start builds fresh windows from the new arguments, as start-up
    // would.
    Application->DestroyForms();
    Application->SetArguments(arguments);
    CreateForms();
    Form1->show();
    // A window that is never exposed fails the bench rather than timing a window that is not on
    // screen.
    if (!QTest::qWaitForWindowExposed(Form1)) Fail("the main window never showed");
}

// Until what changed is on screen: pending messages handled and the window painted.
void Settle() {
    // Handles the events already queued; repaint then paints at once instead of scheduling it.
    QCoreApplication::processEvents();
    Form1->repaint();
}

RunTimes WindowBatch(const std::vector<std::string>& files) {
    StartWith(files);
    // With an empty list, a file dialog during the batch gets no files, and any message box or
    // reported exception fails the bench.
    TChosenFiles noDialogs({});
    RunTimes times = Measure([] {
        QTest::mouseClick(Form1->ButtonConvert, Qt::LeftButton);
        Settle();
    });
    // The batch counts as done only when the list is empty and the log holds one line per file
    // plus three more.
    if (Form1->ListBox->model()->rowCount() != 0) Fail("the window left files unconverted");
    if (Form1->Log->blockCount() != static_cast<int>(files.size()) + 3) Fail("the log lacks lines");
    return times;
}

RunTimes CliBatch(const std::vector<std::string>& files) {
    std::optional<RunTimes> times = TagFiles(NORVALDI_CLI, files);
    if (!times) Fail("norvaldi-cli failed");
    return *times;
}

struct BatchTimes {
    int files;
    RunTimes window;
    RunTimes cli;
};

// Median from tag_batch.h averages the two middle values for an even count, so the wall and
// processor medians may come from different rounds.
RunTimes MedianTimes(const std::vector<RunTimes>& runs) {
    std::vector<double> wall, processor;
    for (const RunTimes& times : runs) {
        wall.push_back(times.wall);
        processor.push_back(times.processor);
    }
    return {Median(wall), Median(processor)};
}

// The two take turns going first, so that neither always finds the other's writes still
// going to the disk.
BatchTimes TimeBatches(int count, int rounds) {
    testing::TempDir dir;
    std::vector<std::string> files = MakeSheets(dir, count);
    std::vector<RunTimes> window, cli;
    for (int round = 0; round < rounds; ++round) {
        // Round 0 runs the CLI then the window, round 1 the window then the CLI, alternating from
        // there.
        if (round % 2 == 0) cli.push_back(CliBatch(files));
        window.push_back(WindowBatch(files));
        if (round % 2 == 1) cli.push_back(CliBatch(files));
    }
    return {count, MedianTimes(window), MedianTimes(cli)};
}

struct EntryTimes {
    double commandLine, addDialog, drop, deleteAll;
};

// The drag-enter is sent before the drop, both at (10, 10) with a copy action. sendEvent delivers
// synchronously, so the mime data on the stack outlives both events.
void Drop(const QList<QUrl>& links) {
    QMimeData data;
    data.setUrls(links);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &drop);
}

// Entries are only listed here, so the files need not exist.
EntryTimes TimeEntries(int count) {
    std::vector<std::string> files;
    QList<QUrl> links;
    for (int i = 0; i < count; ++i) {
        // The same names feed the command line, the Add dialog and the drop, so the three timings
        // list identical entries.
        files.push_back("/photos/icons/sheet" + std::to_string(i) + ".png");
        links.push_back(QUrl::fromLocalFile(QtFileName(files.back())));
    }
    EntryTimes times{};
    // Covers destroying the old forms, creating and showing the window with every file as an
    // argument, and settling.
    times.commandLine = Milliseconds([&] {
        StartWith(files);
        Settle();
    });
    auto expectEntries = [count] {
        if (Form1->ListBox->model()->rowCount() != count) Fail("the list lacks entries");
    };
    expectEntries();

    StartWith({});
    {
        // Scoped so the previous runner is back before Delete is clicked.
        TChosenFiles chosen(files);
        times.addDialog = Milliseconds([] {
            QTest::mouseClick(Form1->ButtonAdd, Qt::LeftButton);
            Settle();
        });
    }
    expectEntries();
    times.deleteAll = Milliseconds([] {
        QTest::mouseClick(Form1->ButtonDelete, Qt::LeftButton);
        Settle();
    });
    // Delete is timed only when it leaves the list empty.
    if (Form1->ListBox->model()->rowCount() != 0) Fail("Delete left entries");

    // A fresh, empty window, so the drop adds to no earlier entries.
    StartWith({});
    times.drop = Milliseconds([&] {
        Drop(links);
        Settle();
    });
    expectEntries();
    return times;
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        // "--rounds" as the last argument is read as a count; atoi gives 0 for it and for any
        // non-number, and the check below rejects 0.
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
            options.rounds = std::atoi(argv[++i]);
        } else {
            options.counts.push_back(std::atoi(argv[i]));
        }
    }
    if (options.counts.empty()) options.counts = {1000, 10000};
    bool valid = options.rounds > 0;
    for (int count : options.counts) valid = valid && count > 0;
    if (!valid) Fail("usage: window_bench [--rounds N] [COUNT...]");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ReadOptions(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, so its storage lasts the whole run. A count of 1 passes on only the program name,
    // keeping the bench's own options from the toolkit.
    static int qtArgc = 1;
    TApplication application;
    application.Initialize(qtArgc, argv);
    application.SetTitle("norvaldi");

    std::printf("The batch, median of %d rounds (window: Convert clicked until the window shows the end)\n",
                options.rounds);
    std::printf("%8s  %10s  %10s  %10s  %10s  %10s  %10s\n", "files", "window ms", "cli ms", "window/cli", "window cpu",
                "cli cpu", "cpu ratio");
    std::vector<BatchTimes> batches;
    for (int count : options.counts) {
        batches.push_back(TimeBatches(count, options.rounds));
        const BatchTimes& b = batches.back();
        std::printf("%8d  %10.1f  %10.1f  %10.2f  %10.1f  %10.1f  %10.2f\n", b.files, b.window.wall, b.cli.wall,
                    b.window.wall / b.cli.wall, b.window.processor, b.cli.processor,
                    b.window.processor / b.cli.processor);
        // Flushed after each count, so long runs show their rows as they finish.
        std::fflush(stdout);
    }
    // Each later count is compared with the first: 10000 files against 1000 by default.
    for (std::size_t i = 1; i < batches.size(); ++i) {
        std::printf(
            "%d files against %d: window %.2f times the time (%.2f times the processor time), cli %.2f "
            "(%.2f)\n",
            batches[i].files, batches[0].files, batches[i].window.wall / batches[0].window.wall,
            batches[i].window.processor / batches[0].window.processor, batches[i].cli.wall / batches[0].cli.wall,
            batches[i].cli.processor / batches[0].cli.processor);
    }

    // The entry timings use only the last count given.
    int most = options.counts.back();
    EntryTimes entries = TimeEntries(most);
    std::printf("\n%d entries, until the window shows them\n", most);
    std::printf("command line (start-up)  %10.1f ms\n", entries.commandLine);
    std::printf("Add dialog               %10.1f ms\n", entries.addDialog);
    std::printf("drop                     %10.1f ms\n", entries.drop);
    std::printf("Delete, all selected     %10.1f ms\n", entries.deleteAll);
    application.DestroyForms();
    return 0;
}
