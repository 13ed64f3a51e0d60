#include "desktop/handler_guard.h"

#include <exception>

#include <QCoreApplication>

#include "desktop/application.h"
#include "platform/exceptions.h"

namespace norvaldi {

void ReportCurrentException() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& exception) {
            Application->ShowException(exception);
        } catch (...) {
            Application->ShowException(
                Exception(QCoreApplication::translate("TApplication", "Unknown error").toStdString()));
        }
    } catch (...) {
        // The report itself failed; there is no one left to tell, and Qt must not see it.
    }
}

}  // namespace norvaldi
