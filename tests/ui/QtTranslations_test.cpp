// Qt's own dialogs in Russian, whatever the locale the tests run under: the buttons of a message
// box and the labels of Qt's file dialog.
#include "app/ui/QtTranslations.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(QtTranslations, StandardDialogsSpeakRussian) {
    ASSERT_TRUE(LoadQtTranslations(qApp));

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Отмена"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString("Перейти к:"))) << labels.join('|').toStdString();
}

}  // namespace
}  // namespace kv
