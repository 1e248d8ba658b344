// The window reading through the reader board's firmware in the simulated chip, on this
// machine's own port list, where window_through_board.sh shows the board as ttyACM9. The card
// the board holds is the file named by ORVA_BOARD_CARD.
#include "form_fixture.h"
#include "modal_driver.h"

#include "card/card_file.h"
#include "ports/machine_ports.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLocale>
#include <QMessageBox>
#include <cstdlib>
#include <string>

namespace {

class BoardWindow : public FormTest {
protected:
    reader::PortOpener openPort() override { return machine_.Opener(); }
    std::vector<ports::OfferedPort> offeredPorts() override { return machine_.offered(); }

    // Picks the board's entry in the port box as a user does, from its list.
    void chooseTheBoard() {
        const int index = form().ComboBox1->findText(QStringLiteral("ttyACM9 (board)"));
        ASSERT_GE(index, 0) << "the port box offers no ttyACM9 (board)";
        form().ComboBox1->showPopup();
        QAbstractItemView* list = form().ComboBox1->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        list->scrollTo(list->model()->index(index, 0));
        const QRect item = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_EQ(form().ComboBox1->currentText(), "ttyACM9 (board)");
    }

    card::CardImage boardsCard() {
        const char* path = std::getenv("ORVA_BOARD_CARD");
        card::CardImage image;
        if (path == nullptr) {
            ADD_FAILURE() << "ORVA_BOARD_CARD names no card file";
        } else {
            card::LoadCardFile(path, image);
        }
        return image;
    }

    const ports::MachinePorts machine_{ports::ThisSystem()};
};

// The first read waits for the board's greeting after the open reset it; the second finds it
// greeted. The card's 6319 units are 126.38 dinars.
TEST_F(BoardWindow, ReadsTheCardExactlyTwiceWithItsCredit) {
    const card::CardImage expected = boardsCard();
    chooseTheBoard();
    for (int read = 1; read <= 2; ++read) {
        Card = card::CardImage{};
        readCard();
        for (int i = 1; i <= 64; ++i) {
            EXPECT_EQ(Card.CardBytes[i], expected.CardBytes[i])
                << "read " << read << ", byte " << i;
        }
        EXPECT_EQ(cell(8, 8),
                  " " + QString::fromStdString(card::BinaryDigits(expected.CardBytes[64])));
        EXPECT_EQ(form().Label1->text(), QStringLiteral("Ostalo kredita: 126") +
                                             QLocale::system().decimalPoint() +
                                             QStringLiteral("38 Dinara"))
            << "read " << read;
    }
}

// A board without the firmware: the error and its advice, and the image as it was.
TEST_F(BoardWindow, ABoardThatNeverAnswersLeavesTheImage) {
    Card.StoreReadByte(1, "00000111", 7);
    chooseTheBoard();
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] { readCard(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "No reader board answers on ttyACM9.");
    EXPECT_TRUE(seen.informativeText.contains("Upload the reader board's firmware"))
        << seen.informativeText.toStdString();
    EXPECT_EQ(Card.CardBytes[1], 7);
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
}

} // namespace
