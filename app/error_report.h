#pragma once

#include <QString>
#include <functional>

class QWidget;

// The application's one report of an error raised by an event handler.
namespace ErrorReport {

extern const char ApplicationTitle[];

// The advice, when there is any, stands below the error's own text.
void Show(QWidget* parent, const QString& errorText, const QString& advice = QString());

// Runs a handler; an error it raises ends it and is reported, so none reaches the event loop.
// A note, when given, stands last in the report.
void Run(QWidget* parent, const std::function<void()>& handler,
         const QString& note = QString()) noexcept;

} // namespace ErrorReport
