#include "desktop/application.h"

#include <cctype>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "desktop/accessible_controls.h"
#include "desktop/qt_modal_runner.h"
#include "platform/error_text.h"

namespace norvaldi {

TApplication* Application = nullptr;

namespace {

// Ends the message loop when the main window closes; Qt on its own would wait for the last
// visible window, the icon tool among them.
class TMainFormCloseWatch : public QObject {
public:
    explicit TMainFormCloseWatch(TApplication& application) : application_(application) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) application_.Terminate();
        return QObject::eventFilter(watched, event);
    }

private:
    TApplication& application_;
};

// The error's sentence as a message box starts it: with a capital letter, as the English
// sentences, worded to follow a file's name on the command line, do not. A path in front stays
// as it is.
std::string ReportText(const std::exception& exception, Language language) {
    std::string text = ErrorText(exception, language);
    if (language == Language::English && !ErrorTextNamesPath(exception, language) && !text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

}  // namespace

TApplication::TApplication()
    : qtModalRunner_(std::make_unique<TQtModalRunner>(*this)), modalRunner_(qtModalRunner_.get()) {
    Application = this;
}

TApplication::~TApplication() {
    DestroyForms();
    translators_.clear();
    qtApplication_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize(int& argc, char** argv) {
    qtApplication_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleControls();
    SetLanguage(UserLanguage());
}

void TApplication::SetLanguage(Language language) {
    for (const std::unique_ptr<QTranslator>& translator : translators_) {
        QCoreApplication::removeTranslator(translator.get());
    }
    translators_.clear();
    language_ = language;
    if (language != Language::Japanese) return;  // the texts in the code are the English ones
    // The program's own translation is built into it; Qt's (dialog buttons and labels) is
    // taken where the system installed it.
    const std::pair<QString, QString> translations[] = {
        {QStringLiteral("norvaldi_ja"), QStringLiteral(":/translations")},
        {QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
    };
    for (const auto& [name, folder] : translations) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
    }
}

void TApplication::AddForm(std::unique_ptr<QWidget> form, std::function<void()> forget) {
    if (mainForm_ == nullptr) {
        mainForm_ = form.get();
        mainFormCloseWatch_ = std::make_unique<TMainFormCloseWatch>(*this);
        mainForm_->installEventFilter(mainFormCloseWatch_.get());
    }
    forms_.push_back({std::move(form), std::move(forget)});
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        OwnedForm owned = std::move(forms_.back());
        forms_.pop_back();
        owned.forget();
        // owned.form is destroyed here, after its global pointer no longer names it.
    }
    mainForm_ = nullptr;
    mainFormCloseWatch_.reset();
    terminated_ = false;
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->show();
    if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    // exit rather than quit: quit would first ask every window to close.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::ShowException(const std::exception& exception) {
    modalRunner_->ReportException(ReportText(exception, language_));
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return modalRunner_->RunMessageBox({text, caption, flags});
}

TModalRunner* TApplication::SetModalRunner(TModalRunner* runner) {
    TModalRunner* previous = modalRunner_;
    modalRunner_ = runner != nullptr ? runner : qtModalRunner_.get();
    return previous;
}

}  // namespace norvaldi
