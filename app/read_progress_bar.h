#pragma once

#include <QProgressBar>
#include <QTimer>
#include <cstdint>
#include <functional>

// How far a read has come, bit by bit: shown only once the read has taken half a second, so that
// a quick read does not flicker, and gone when it ends. The bar looks at the read's count, which
// the read's thread keeps, a few times a second.
class ReadProgressBar : public QProgressBar {
    Q_OBJECT

public:
    ReadProgressBar(std::function<std::int32_t()> bitsRead, QWidget* parent);

    void readStarted();
    void readEnded();

private:
    void look();

    const std::function<std::int32_t()> bitsRead_;
    QTimer timer_;
};
