/*
 * Checks that an exception thrown from a handler, whether connected with ConnectHandler or run
 * through RunHandler, never escapes the handler. Instead it becomes an exception report whose text
 * depends on the exception's kind and on the user's language. Each throw case carries its expected
 * report in both languages, and a member pointer picks the one a language pass expects.
 * ScriptedModals records the reports so that TakeExceptionReports can compare them, and a
 * LanguageScope sets the language for one loop pass.
 */
#include "desktop/handler_guard.h"

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "support/application_environment.h"
#include "support/scripted_modals.h"

namespace norvaldi {
namespace {

struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    std::string japaneseReport;
    std::string englishReport;
};

// The four kinds differ in where the message comes from: the program's own exception, a file error
// built from a path and an errno, a standard exception's what(), and a thrown int that carries no
// message at all.
const ThrowCase kThrowCases[] = {
    // A message box starts with a capital letter, or with the path an English sentence follows.
    {"program exception", [] { throw EWriteError(); }, "ストリームへの書き込みエラー", "Write error"},
    {"file error", [] { throw EFOpenError("/tmp/a.png", ENOENT); }, "ファイル /tmp/a.png を開けません",
     "/tmp/a.png: cannot open file: No such file or directory"},
    {"standard exception", [] { throw std::runtime_error("out of order"); }, "out of order", "Out of order"},
    {"anything else", [] { throw 42; }, "不明なエラー", "Unknown error"},
};

// The report of a case in the user's language, which the test chooses.
struct LanguageCase {
    Language language;
    // Points at the field of ThrowCase that holds the report in this language, so c.*report reads
    // that field.
    std::string ThrowCase::*report;
};

const LanguageCase kLanguages[] = {
    {Language::Japanese, &ThrowCase::japaneseReport},
    {Language::English, &ThrowCase::englishReport},
};

TEST(HandlerGuard, SignalHandlerExceptionsGoToTheReport) {
    for (const LanguageCase& language : kLanguages) {
        // Each language gets its own scope, and each case gets a fresh ScriptedModals, so reports
        // from one case never reach the next.
        testing::LanguageScope speaking(language.language);
        for (const ThrowCase& c : kThrowCases) {
            testing::ScriptedModals modals;
            QPushButton button;
            ConnectHandler(&button, &QPushButton::clicked, &button, c.raise);
            button.click();  // an exception past the guard would leave click() and fail the test
            EXPECT_EQ(modals.TakeExceptionReports(), (std::vector<std::string>{c.*language.report})) << c.name;
        }
    }
}

TEST(HandlerGuard, RunHandlerReportsWhatAnEventFunctionThrows) {
    for (const LanguageCase& language : kLanguages) {
        testing::LanguageScope speaking(language.language);
        for (const ThrowCase& c : kThrowCases) {
            testing::ScriptedModals modals;
            RunHandler(c.raise);
            EXPECT_EQ(modals.TakeExceptionReports(), (std::vector<std::string>{c.*language.report})) << c.name;
        }
    }
}

TEST(HandlerGuard, AnUnknownErrorIsReportedInTheLanguageSpoken) {
    const std::pair<Language, std::string> cases[] = {{Language::English, "Unknown error"},
                                                      {Language::Japanese, "不明なエラー"}};
    for (const auto& [language, report] : cases) {
        testing::LanguageScope spoken(language);
        testing::ScriptedModals modals;
        RunHandler([] { throw 42; });
        EXPECT_EQ(modals.TakeExceptionReports(), (std::vector<std::string>{report}));
    }
}

// A window class connects its member functions, with or without the signal's arguments.
class TToggleWindow : public QWidget {
public:
    // Two handlers are connected to the same signal: one takes toggled's bool and the other takes
    // nothing. ConnectHandler must therefore drop any arguments a member does not declare.
    TToggleWindow() : Check(new QCheckBox(this)) {
        ConnectHandler(Check, &QCheckBox::toggled, this, &TToggleWindow::CheckToggled);
        ConnectHandler(Check, &QCheckBox::toggled, this, &TToggleWindow::CheckClick);
    }
    void CheckToggled(bool checked) { states.push_back(checked); }
    void CheckClick() { ++clicks; }

    QCheckBox* Check;
    std::vector<bool> states;
    int clicks = 0;
};

TEST(HandlerGuard, MemberHandlersTakeTheSignalsArgumentsOrNone) {
    testing::ScriptedModals modals;
    TToggleWindow window;
    // A check box starts unchecked, so two clicks toggle it to true and then back to false, and
    // each handler runs once per click.
    window.Check->click();
    window.Check->click();
    EXPECT_EQ(window.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.clicks, 2);
}

}  // namespace
}  // namespace norvaldi
