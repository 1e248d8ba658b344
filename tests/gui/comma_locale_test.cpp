/*
 * Checks that the credit label takes its decimal sign from the system locale.
 */
#include "form_fixture.h"

#include <QLocale>

namespace {

TEST_F(FormTest, CreditIsWrittenWithTheLocaleDecimalComma) {
    ASSERT_EQ(QString(QLocale::system().decimalPoint()), ",");
    readCard();
    EXPECT_EQ(form().Label1->text(), "Ostalo kredita: 18,44 Dinara");
}

} // namespace
