#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QObject>

namespace norvaldi {

// Passes the exception now being handled to the application's exception report. Only for
// use inside a catch block.
void ReportCurrentException() noexcept;

// Runs one event handler so that nothing it throws leaves it: the exception goes to the
// application's exception report, and Qt's event loop never sees it. Overridden event
// functions of the windows wrap their work in it; signals reach it through ConnectHandler.
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportCurrentException();
    }
}

// Connects sender's signal to handler through RunHandler. handler is a member function of
// receiver or any callable; it takes the signal's arguments, or none. The connection ends
// with receiver.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    auto call = [&]() {
        if constexpr (std::is_member_function_pointer_v<Handler>) {
            return std::bind_front(handler, receiver);
        } else {
            return handler;
        }
    }();
    return QObject::connect(sender, signal, receiver, [call](const auto&... arguments) {
        RunHandler([&] {
            if constexpr (std::is_invocable_v<const decltype(call)&, decltype(arguments)...>) {
                std::invoke(call, arguments...);
            } else {
                std::invoke(call);
            }
        });
    });
}

}  // namespace norvaldi
