#pragma once

#include <QString>
#include <functional>

class QWidget;

// The application's one report of an error raised by an event handler.
namespace ErrorReport {

extern const char ApplicationTitle[];

void Show(QWidget* parent, const QString& errorText);

// Runs a handler; an error it raises ends it and is reported, so none reaches the event loop.
void Run(QWidget* parent, const std::function<void()>& handler) noexcept;

} // namespace ErrorReport
