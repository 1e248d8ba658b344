#pragma once

#include "string_grid.h"
#include "ui_Unit1.h"

#include "card/card_image.h"
#include "ports/offered_ports.h"
#include "reader/port_io.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class CardReadThread;
class QFileDialog;
class QMenu;
class QTimer;
class ReadProgressBar;

// State of the window's unit, for the whole run.
extern card::CardImage Card;
extern std::int32_t PortBase;
extern std::int32_t DelayCount;
extern std::int32_t TickerPos;

extern const char MakerWebAddress[];

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    // The machine's ports listed again, for the port box and the reads alike.
    using PortLister = std::function<std::vector<ports::OfferedPort>()>;

    // A machine that lists no port: the box offers the classic two.
    explicit TForm1(reader::PortOpener openPort, QWidget* parent = nullptr);
    // relist, where given, lists the ports again when they change.
    TForm1(reader::PortOpener openPort, std::vector<ports::OfferedPort> offeredPorts,
           PortLister relist = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    StringGrid::Cell Cells(int column, int row) { return {StringGrid1, column, row}; }
    // From a press of Read card until the read's port is closed.
    bool readRunning() const;

    QMenu* PopupMenu1;
    QTimer* Timer1;
    // Created when first used, then kept so that each remembers its last name.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

public slots:
    void BitBtn1Click();
    void ComboBox1Change();
    void StringGrid1MouseMove(int X, int Y);
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void FormActivate();
    void Image3Click();
    void Load1Click();
    void Save1Click();
    void Timer1Timer();
    void Label4Click();
    // A serial port came or went: the box follows, once no read runs.
    void portsChanged();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLook();
    void describeForAssistiveTechnology();
    void connectHandlers();
    void popupGridMenuAtCurrentCell();
    void handle(void (TForm1::*handler)());
    bool askLoadConfirmation();
    const ports::OfferedPort* portInBox() const;
    void showNamedPort();
    void showCurrentPort();
    void makeReadParts();
    void readEnded();
    void showRead();

    std::vector<ports::OfferedPort> offeredPorts_;
    reader::PortOpener openPort_;
    PortLister relist_;
    // The ports changed during a read, which keeps its port and its list until it ends.
    bool relistAfterRead_ = false;
    // Made at the first read, so that nothing of a read runs before.
    CardReadThread* reading_ = nullptr;
    ReadProgressBar* readProgress_ = nullptr;
    // A Load or Save picked during a read, done once the read has been shown.
    void (TForm1::*afterRead_)() = nullptr;
    bool activated_ = false;
    QString lastOpened_;
    QString lastSaved_;
};
