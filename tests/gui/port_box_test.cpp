// The port box on a machine whose kernel lists an add-in card at 0xD010 beside 0x378.
#include "form_fixture.h"
#include "modal_driver.h"

#include "reader/parport_discovery.h"
#include "reader/refused_port.h"

#include "support/temp_dir.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>

namespace {

using test_support::WriteFile;

class AddInCardForm : public FormTest {
protected:
    void SetUp() override {
        AddPort("parport0", "53264\t0\n");
        AddPort("parport1", "888\t1912\n");
        FormTest::SetUp();
    }

    void AddPort(const std::string& name, const std::string& baseAddr) {
        const std::string folder = dir_.file("proc/" + name);
        std::filesystem::create_directories(folder + "/devices");
        WriteFile(folder + "/base-addr", baseAddr);
        WriteFile(folder + "/devices/active", "none\n");
    }

    reader::PortOpener openPort() override {
        return [this](std::uint16_t base) {
            opened.push_back(base);
            return reader::SimulatedAdapter(demoCard_)(base);
        };
    }

    reader::PortSystem ports() override {
        const std::string proc = dir_.file("proc");
        const std::string dev = dir_.file("dev");
        return {[proc, dev] { return reader::ListParports(proc, dev); },
                [](const reader::OfferedPort&) {
                    return reader::AccessFacts{reader::DeviceAccess::Missing, false};
                }};
    }

    void type(const QString& text) {
        QLineEdit* edit = form().ComboBox1->lineEdit();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    test_support::TempDir dir_;
    std::vector<std::uint16_t> opened;
};

TEST_F(AddInCardForm, TheBoxOffersTheClassicTwoFirstThenTheListedCard) {
    ASSERT_EQ(form().ComboBox1->count(), 3);
    EXPECT_EQ(form().ComboBox1->itemText(0), "$378");
    EXPECT_EQ(form().ComboBox1->itemText(1), "$278");
    EXPECT_EQ(form().ComboBox1->itemText(2), "$D010");
    EXPECT_EQ(form().ComboBox1->currentText(), "$378");
    EXPECT_EQ(PortBase, 0x378);
}

TEST_F(AddInCardForm, ChoosingTheCardReadsIt) {
    form().ComboBox1->showPopup();
    QAbstractItemView* list = form().ComboBox1->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(PortBase, 0xD010);
    form().BitBtn1->click();
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{0xD010}));
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
}

struct TypedPort {
    const char* name;
    const char* typed;
    bool pressReturn; // else the focus moves on
    std::int32_t portBase;
    const char* shown;
};

class TypedPortText : public AddInCardForm, public ::testing::WithParamInterface<TypedPort> {};

// A text that names an offered port selects it; any other gives way to the port in use, so the
// box always shows the port a read uses.
TEST_P(TypedPortText, SelectsANamedPortOrShowsTheCurrentOneAgain) {
    const TypedPort& c = GetParam();
    type(QString::fromLatin1(c.typed));
    if (c.pressReturn) {
        QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    } else {
        form().BitBtn2->setFocus();
    }
    EXPECT_EQ(PortBase, c.portBase);
    EXPECT_EQ(form().ComboBox1->currentText(), c.shown);
    EXPECT_EQ(form().ComboBox1->count(), 3);
    form().BitBtn1->click();
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.portBase)}));
    EXPECT_EQ(form().ComboBox1->currentText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedPortText,
    ::testing::Values(TypedPort{"ListedCard", "$D010", true, 0xD010, "$D010"},
                      TypedPort{"ListedCardLowerCase", "$d010", false, 0xD010, "$D010"},
                      TypedPort{"ClassicPort", "$278", false, 0x278, "$278"},
                      TypedPort{"UnlistedAddress", "$D014", true, 0x378, "$378"},
                      TypedPort{"UnlistedAddressLeft", "$3BC", false, 0x378, "$378"},
                      TypedPort{"Garbage", "lpt1?", true, 0x378, "$378"},
                      TypedPort{"ACardsOtherName", "0xD010", false, 0x378, "$378"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddInCardForm, AnUnlistedTextAfterAPortLeavesThatPortShown) {
    type(QStringLiteral("$D010"));
    QTest::keyClicks(form().ComboBox1->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(PortBase, 0xD010);
    QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->currentText(), "$D010");
}

// Where the kernel lists no other port, typing the card's address reads nothing but 0x378, and
// the box shows 0x378 by the time the read starts.
TEST_F(FormTest, AnAddressTheMachineDoesNotListIsNeverReadNorShown) {
    std::vector<std::uint16_t> opened;
    form_ = std::make_unique<TForm1>([&](std::uint16_t base) {
        opened.push_back(base);
        return reader::SimulatedAdapter(demoCard_)(base);
    });
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    EXPECT_EQ(form().ComboBox1->count(), 2);
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("$D010"));
    EXPECT_EQ(PortBase, 0x378);
    QTest::mouseClick(form().BitBtn1, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{0x378}));
    EXPECT_EQ(form().ComboBox1->currentText(), "$378");
}

class RefusedCardForm : public AddInCardForm {
protected:
    reader::PortOpener openPort() override {
        return [](std::uint16_t) { return std::make_unique<reader::RefusedPort>(); };
    }
};

TEST_F(RefusedCardForm, TheErrorBoxKeepsItsTextAndGivesThePortsAdviceBelow) {
    type(QStringLiteral("$D010"));
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] { form().BitBtn1->click(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "Privileged instruction.");
    EXPECT_EQ(seen.informativeText, "load the parallel-port driver: sudo modprobe ppdev");
}

} // namespace
