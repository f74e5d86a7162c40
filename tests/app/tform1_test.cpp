#include "app/ui/tform1.h"
#include "tests/support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Shown {
    TForm1::MessageKind kind;
    QString text;
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form.SetMessageSink([this](TForm1::MessageKind kind, const QString& text) {
            shown.push_back({kind, text});
        });
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Replaces the text of a field by typing, as a user would: select all,
    // then key clicks (the first one replaces the selection).
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Type(QComboBox* combo, const QString& text) {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }
    void Erase(QLineEdit* edit) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // Moves the focus away so the field's exit handler runs.
    void Leave() {
        form.Edit1->setFocus();
        ASSERT_TRUE(testenv::waitUntil([this] { return form.Edit1->hasFocus(); }, 5000));
    }
    void ListUp() { QTest::mouseClick(form.SpeedButton1, Qt::LeftButton); }

    QStringList History() const {
        QStringList items;
        for (int i = 0; i < form.ComboBox1->count(); ++i)
            items << form.ComboBox1->itemText(i);
        return items;
    }

    TForm1 form;
    std::vector<Shown> shown;
};

} // namespace

// Later pieces and the screenshots find the controls by these names.
TEST_F(MainWindow, ControlsAreFoundByNameAndStartFromTheDefaults) {
    for (const char* name :
         {"ComboBox1", "Button2",     "Edit1",        "SpinEdit1",    "Edit2",
          "Label4",    "Edit5",       "Edit3",        "Label10",      "Edit4",
          "Button1",   "CheckBox1",   "CheckBox2",    "SpinEdit2",    "SpeedButton1",
          "GoButton",  "CancelBtn",   "SpeedButton2", "SpeedButton3", "SpeedButton4",
          "Memo1",     "StringGrid1", "File1",        "Option1",      "Exit1",
          "Help1",     "About1",      "Panel0",       "Panel3"})
        EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(form.Label10->text(), "hampic01.jpg  -  hampic12.jpg");
    EXPECT_EQ(form.Edit4->text(),
              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/");
    EXPECT_TRUE(form.SpinEdit2->isEnabled()); // CheckBox2 starts checked
    EXPECT_EQ(form.PanelText(0) + form.PanelText(1) + form.PanelText(2) + form.PanelText(3),
              "停止中Bytes：選択：1全：");

    const QList<QAction*> file = form.File1->actions();
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[0], form.Option1);
    EXPECT_TRUE(file[1]->isSeparator());
    EXPECT_EQ(file[2], form.Exit1);

    QTableView* view = form.StringGrid1;
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_EQ(view->columnWidth(2), 238);
    EXPECT_EQ(view->model()->rowCount(), 1); // the empty list's one empty row
}

// The hints are the buttons' names alone; the keys are said in the status
// bar and still work.
TEST_F(MainWindow, TheButtonsHintsAreTheirNamesAndTheKeysAreInTheStatusTips) {
    const struct {
        QToolButton* button;
        const char* hint;
        const char* statusTip;
    } rows[] = {
        {form.SpeedButton1, "List Up", "List Up (Ctrl+L)"},
        {form.GoButton, "Go!", "Go! (F5)"},
        {form.CancelBtn, "Stop!", "Stop! (Esc)"},
        {form.SpeedButton2, "Save", "Save (Ctrl+S)"},
        {form.SpeedButton3, "Delete", "Delete (Del)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hint);
        EXPECT_EQ(row.button->toolTip(), row.hint);
        EXPECT_EQ(row.button->text(), row.hint);
        EXPECT_EQ(row.button->statusTip(), row.statusTip);
    }
    EXPECT_EQ(form.GoButton->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.CancelBtn->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(form.ListUpKey->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
}

TEST_F(MainWindow, TheGridUsesItsWidthAndThePanelsNeverOverlap) {
    QTableView* view = form.StringGrid1;
    const QStringList panels = {"Panel0", "Panel1", "Panel2", "Panel3", "OverallPanel"};
    form.OverallPanel->setText("job 120 of 480 · 100 done, 19 failed · 1.5 MB/s · 12:05 left");
    // Down to the narrowest the inputs allow.
    for (const int width : {1260, 900, form.minimumSizeHint().width()}) {
        SCOPED_TRACE(width);
        form.resize(width, 700);
        ASSERT_TRUE(testenv::waitUntil([&] { return form.width() == width; }, 5000));
        QApplication::processEvents();
        // The URL column takes the rest: no empty strip beside the columns.
        // A narrow window scrolls instead of squeezing the other two.
        const int columns = view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2);
        EXPECT_GE(columns, view->viewport()->width());
        EXPECT_EQ(view->columnWidth(2), 238);
        // The status column's caption reads in full.
        EXPECT_GE(view->columnWidth(0),
                  view->horizontalHeader()->fontMetrics().horizontalAdvance("Status") + 4);
        QRect before;
        for (const QString& name : panels) {
            auto* panel = form.findChild<QLabel*>(name);
            ASSERT_NE(panel, nullptr);
            const QRect at = panel->geometry();
            EXPECT_TRUE(form.statusBar()->rect().contains(at)) << name.toStdString();
            EXPECT_GE(at.left(), before.right()) << name.toStdString();
            before = at;
        }
    }
}

TEST_F(MainWindow, ExitClosesTheWindowAndAnnouncesIt) {
    QSignalSpy closing(&form, &TForm1::closing);
    form.Exit1->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(MainWindow, PreviewFollowsEveryInput) {
    Type(form.Edit1, "pic");
    EXPECT_EQ(form.Label10->text(), "pic01.jpg  -  pic12.jpg");
    Type(form.Edit3, ".png");
    EXPECT_EQ(form.Label10->text(), "pic01.png  -  pic12.png");
    Type(form.Edit2, "7");
    Type(form.Edit5, "100");
    EXPECT_EQ(form.Label10->text(), "pic07.png  -  pic100.png");
    form.SpinEdit1->setValue(4);
    EXPECT_EQ(form.Label10->text(), "pic0007.png  -  pic0100.png");
    form.SpinEdit1->setValue(0);
    EXPECT_EQ(form.Label10->text(), "pic.png  -  pic.png");
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindow, StartAndEndAreNormalisedAsTyped) {
    form.Edit2->setText("a1b2c"); // as a loader fills it
    EXPECT_EQ(form.Edit2->text(), "12");
    Type(form.Edit5, "1ab2");
    EXPECT_EQ(form.Edit5->text(), "12");
    EXPECT_EQ(form.Label10->text(), "hampic12.jpg  -  hampic12.jpg");
    Erase(form.Edit5);
    EXPECT_EQ(form.Edit5->text(), "0");
    EXPECT_TRUE(shown.empty());

    // Only non-digits: the text empties and cannot be read as a number.
    Type(form.Edit2, "x");
    EXPECT_EQ(form.Edit2->text(), "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, TForm1::MessageKind::Error);
    EXPECT_TRUE(shown[0].text.contains("開始番号")) << shown[0].text.toStdString();
    // Leaving the field normalises the empty text to "0".
    Leave();
    EXPECT_EQ(form.Edit2->text(), "0");
    EXPECT_EQ(form.Label10->text(), "hampic00.jpg  -  hampic00.jpg");
}

TEST_F(MainWindow, LeavingAFieldNormalisesTextSetWithoutItsChangeSignal) {
    for (QLineEdit* edit : {form.Edit2, form.Edit5}) {
        edit->blockSignals(true);
        edit->setText("n-3");
        edit->blockSignals(false);
        edit->setFocus();
        ASSERT_TRUE(testenv::waitUntil([edit] { return edit->hasFocus(); }, 5000));
        // Another window (a message box, another program) taking the focus
        // is not leaving the field.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &away);
        EXPECT_EQ(edit->text(), "n-3");
        Leave();
        EXPECT_EQ(edit->text(), "3") << edit->objectName().toStdString();
    }
}

TEST_F(MainWindow, ConversionFailureIsShownAndEarlierStepsStayDone) {
    const QString before = form.Label10->text();
    Type(form.Edit5, "99999999999"); // fails from the tenth digit on
    EXPECT_EQ(form.Edit5->text(), "99999999999");
    EXPECT_EQ(form.Label10->text(), "hampic01.jpg  -  hampic999999999.jpg");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.contains("終了番号")) << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.contains("99999999999")) << shown[1].text.toStdString();
    EXPECT_NE(form.Label10->text(), before);

    // List Up: the URL goes into the history and the start is read before
    // the end fails; nothing is appended and the count is not rewritten.
    // Every later change of an input meets the same failure.
    shown.clear();
    Type(form.Edit2, "5");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("終了番号"));

    shown.clear();
    Type(form.ComboBox1, "http://127.0.0.1/a/");
    form.SetPanelText(3, "unchanged");
    ListUp();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("終了番号"));
    EXPECT_EQ(History(), QStringList{"http://127.0.0.1/a/"});
    EXPECT_EQ(form.StartNumber(), 5);
    EXPECT_EQ(form.NextRow(), 1);
    EXPECT_EQ(form.PanelText(3), "unchanged");
}

TEST_F(MainWindow, ListUpAppendsTheSeriesCountsAndSelectsTheLastRow) {
    Type(form.ComboBox1, "http://127.0.0.1/p/");
    form.Edit4->setText("/tmp/s/");
    ListUp();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form.NextRow(), 13);
    EXPECT_EQ(form.Grid().GridRowCount(), 13);
    EXPECT_EQ(form.PanelText(3), "全：12");
    EXPECT_EQ(form.SelectedGridRows(), std::make_pair(12, 12));
    EXPECT_EQ(form.Grid().Url(1), "http://127.0.0.1/p/hampic01.jpg");
    EXPECT_EQ(form.Grid().Path(12), "/tmp/s/hampic12.jpg");
    EXPECT_EQ(form.Grid().Status(5), "");
    EXPECT_EQ(form.StartNumber(), 1);
    EXPECT_EQ(form.EndNumber(), 12);
    EXPECT_EQ(History(), QStringList{"http://127.0.0.1/p/"});

    // Again: listed twice, the history not doubled.
    Type(form.Edit2, "99");
    Type(form.Edit5, "100");
    ListUp();
    EXPECT_EQ(form.NextRow(), 15);
    EXPECT_EQ(form.PanelText(3), "全：14");
    EXPECT_EQ(form.SelectedGridRows(), std::make_pair(14, 14));
    EXPECT_EQ(form.Grid().Url(13), "http://127.0.0.1/p/hampic99.jpg");
    EXPECT_EQ(form.Grid().Url(14), "http://127.0.0.1/p/hampic100.jpg");
    EXPECT_EQ(History(), QStringList{"http://127.0.0.1/p/"});
    EXPECT_EQ(form.ComboBox1->currentText(), "http://127.0.0.1/p/");

    // The history comparison is exact: another letter case is another entry,
    // and the newest goes on top.
    Type(form.ComboBox1, "http://127.0.0.1/P/");
    form.SpinEdit1->setValue(0);
    Type(form.Edit2, "1");
    Type(form.Edit5, "2");
    ListUp();
    EXPECT_EQ(History(), QStringList({"http://127.0.0.1/P/", "http://127.0.0.1/p/"}));
    EXPECT_EQ(form.ComboBox1->currentText(), "http://127.0.0.1/P/");
    EXPECT_EQ(form.Grid().Url(15), "http://127.0.0.1/P/hampic.jpg");
    EXPECT_EQ(form.Grid().Url(16), "http://127.0.0.1/P/hampic.jpg");
}

TEST_F(MainWindow, ALoginTypedIntoTheUrlNeverReachesTheGridTheHistoryOrTheBox) {
    Type(form.ComboBox1, "http://alice:s3cret@127.0.0.1/p/");
    form.Edit4->setText("/tmp/s/");
    ListUp();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form.Grid().Url(1), "http://127.0.0.1/p/hampic01.jpg");
    EXPECT_EQ(History(), QStringList{"http://127.0.0.1/p/"});
    EXPECT_EQ(form.ComboBox1->currentText(), "http://127.0.0.1/p/");
}

// Listing a path again is allowed but said, once, as a note; and a List Up
// ends what Undo would have brought back.
TEST_F(MainWindow, ListUpNotesPathsTakenAlreadyAndEndsTheUndo) {
    form.Edit4->setText("/tmp/s/");
    Type(form.Edit5, "3");
    ListUp();
    form.SelectGridRows(1, 1);
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton); // Delete
    ListUp();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, TForm1::MessageKind::Info);
    EXPECT_TRUE(shown[0].text.startsWith("2 of the new jobs")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("/tmp/s/hampic02.jpg"));
    EXPECT_EQ(form.SelectedGridRows(), std::make_pair(5, 5));
    form.UndoEdit->trigger();
    EXPECT_EQ(form.Grid().JobCount(), 5);
    EXPECT_EQ(form.PanelText(3), "全：5");
}

TEST_F(MainWindow, ReversedRangeAppendsNothingButRefreshesCountAndSelection) {
    Type(form.Edit2, "5");
    Type(form.Edit5, "3");
    form.SetPanelText(3, "stale");
    ListUp();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form.NextRow(), 1);
    EXPECT_EQ(form.PanelText(3), "全：0");
    EXPECT_EQ(form.SelectedGridRows(), std::make_pair(1, 1));
    // An empty URL is not kept: read back, it would end the history.
    EXPECT_EQ(History(), QStringList{});

    Type(form.Edit2, "1");
    ListUp(); // 1 to 3
    form.SelectGridRows(1, 2);
    Type(form.Edit2, "5");
    ListUp();
    EXPECT_EQ(form.NextRow(), 4);
    EXPECT_EQ(form.SelectedGridRows(), std::make_pair(3, 3));
}

TEST_F(MainWindow, HugeRangesAndDigitCountsAreRefusedWithAMessage) {
    Type(form.Edit2, "0");
    Type(form.Edit5, "2147483647");
    ListUp();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("1000000")) << shown[0].text.toStdString();
    EXPECT_EQ(form.NextRow(), 1);

    shown.clear();
    Type(form.Edit5, "3");
    form.SpinEdit1->setValue(1'000'000'000);
    EXPECT_TRUE(form.Label10->text().contains("255")) << form.Label10->text().toStdString();
    EXPECT_TRUE(shown.empty()); // the preview says it, no box while typing
    ListUp();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("255"));
    EXPECT_EQ(form.NextRow(), 1);
}

TEST_F(MainWindow, CheckBox2GovernsTheLimit) {
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.SpinEdit2->isEnabled());
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(form.SpinEdit2->isEnabled());
}

namespace {

// What List Up makes of a URL with a pattern, or of the inputs with an open
// end: the preview first, then the jobs, the series kept, and which inputs
// the window offers.
struct PatternListUpCase {
    const char* name;
    const char* url;
    bool openEnd;
    const char* nameTemplate;
    const char* preview;
    int jobs;
    const char* firstUrl;
    const char* lastPath;
    const char* openPattern; ///< the series kept, or "" for none
};

const char* const kNotUsed =
    ", by the URL's pattern; head, digits, start, end and tail are not used";

const PatternListUpCase kPatternListUps[] = {
    {"TwoRangesListTheirProductUnderTheirFolders", "http://127.0.0.1/g/ch[01-02]/p[001-003].jpg",
     false, "", "ch01/p001.jpg  -  ch02/p003.jpg (6 files)", 6, "http://127.0.0.1/g/ch01/p001.jpg",
     "/tmp/s/ch02/p003.jpg", ""},
    {"ListsAndLettersNamedByTheTemplate", "http://127.0.0.1/g/{front,back}_[a-b].png", false,
     "#2-#1.png", "a-front.png  -  b-back.png (4 files)", 4, "http://127.0.0.1/g/front_a.png",
     "/tmp/s/b-back.png", ""},
    {"AnOpenEndInThePattern", "http://127.0.0.1/g/img_[001-].jpg", false, "",
     "img_001.jpg  -  (open end: until 3 numbers in a row are missing)", 1,
     "http://127.0.0.1/g/img_001.jpg", "/tmp/s/img_001.jpg", "http://127.0.0.1/g/img_[001-].jpg"},
    {"TheOpenEndBoxWithTheInputs", "http://127.0.0.1/p/", true, "",
     "hampic01.jpg  -  (open end: until 3 numbers in a row are missing)", 1,
     "http://127.0.0.1/p/hampic01.jpg", "/tmp/s/hampic01.jpg",
     "http://127.0.0.1/p/hampic[01-].jpg"},
    {"ABracketedHostIsNoPattern", "http://[::1]:8080/p/", false, "",
     "hampic01.jpg  -  hampic12.jpg", 12, "http://[::1]:8080/p/hampic01.jpg", "/tmp/s/hampic12.jpg",
     ""},
    {"ARangeThatRunsBackIsRefused", "http://127.0.0.1/g/p[3-1].jpg", false, "", "Column", 0, "", "",
     ""},
};

class PatternListUp : public MainWindow, public ::testing::WithParamInterface<PatternListUpCase> {};

} // namespace

TEST_P(PatternListUp, ThePreviewSaysWhatListUpLists) {
    const PatternListUpCase& c = GetParam();
    const bool pattern = QByteArray(c.url).contains("/g/");
    form.Edit4->setText("/tmp/s/");
    form.OpenEndBox->setChecked(c.openEnd);
    Type(form.ComboBox1, c.url);
    form.NameEdit->setText(c.nameTemplate);
    const QString preview = QString::fromUtf8(c.preview) + (pattern && c.jobs > 0 ? kNotUsed : "");
    if (c.jobs > 0)
        EXPECT_EQ(form.Label10->text(), preview);
    else
        EXPECT_TRUE(form.Label10->text().contains(preview)) << form.Label10->text().toStdString();
    EXPECT_EQ(form.NameEdit->isVisibleTo(&form), pattern);
    EXPECT_EQ(form.Edit1->isEnabled(), !pattern);
    EXPECT_EQ(form.OpenEndBox->isEnabled(), !pattern);

    ListUp();
    ASSERT_EQ(form.Grid().JobCount(), c.jobs);
    EXPECT_EQ(shown.size(), c.jobs > 0 ? 0U : 1U);
    if (c.jobs > 0) {
        EXPECT_EQ(form.Grid().Url(1), c.firstUrl);
        EXPECT_EQ(form.Grid().Path(c.jobs), c.lastPath);
    }
    const auto& open = form.Grid().OpenSeriesList();
    ASSERT_EQ(open.size(), QByteArray(c.openPattern).isEmpty() ? 0U : 1U);
    if (!open.empty()) {
        EXPECT_EQ(open[0].pattern, c.openPattern);
        EXPECT_EQ(open[0].folder, "/tmp/s/");
        EXPECT_EQ(open[0].misses, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternListUp, ::testing::ValuesIn(kPatternListUps),
                         [](const auto& info) { return std::string(info.param.name); });
TEST(LoginDialog, NamesTheServerHidesThePasswordAndAnswersOnlyOnOk) {
    for (const char* button : {"Button1", "Button2"}) {
        TLoginDialog dialog("https://nas.lan:443");
        dialog.show();
        EXPECT_TRUE(dialog.findChild<QLabel*>("Label1")->text().contains("https://nas.lan:443"));
        auto* password = dialog.findChild<QLineEdit*>("Edit2");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        dialog.findChild<QLineEdit*>("Edit1")->setText("alice");
        password->setText("pw");
        dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        EXPECT_EQ(dialog.result(),
                  QByteArray(button) == "Button1" ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.Answer(), (LoginAnswer{"alice", "pw", true}));
    }
}
