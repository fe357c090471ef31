// Pager > "Job Station...": a job from a range or rows on the window's board
// and others at once, one table row per board; refused rows with their lines;
// Options > "Registry...".
#include "job_dialog.h"

#include "board.h"
#include "cli_set.h"
#include "clock.h"
#include "default_image.h"
#include "registry.h"
#include "table_file.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace qrt58;

namespace {

struct JobRig : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        base = dir.filePath("base.tbl");
        ASSERT_TRUE(save_table_file(base, build_default_image()).ok);
        store_registry_text(settings, "sqlite:" + dir.filePath("registry.sqlite"));
        window_choice = *parse_board_choice("sim-i2c:" + dir.filePath("window.bin"));
        window_board = Board::create(window_choice, &window_clock);
        ASSERT_TRUE(window_board->start_driver().ok);
        window_board->bus().set_event_pump([this] { ++pumped; });
    }
    // `given` is the base file the window hands over (none: the one remembered).
    std::unique_ptr<JobDialog> dialog(const QString& given) {
        auto d = std::make_unique<JobDialog>(
            *window_board, window_choice, settings,
            [](PagerTable& image, const std::vector<std::string>& a, std::string& error) {
                return cli::apply_assignments(image, a, error);
            },
            given);
        d->make_board = [this](const BoardSettings& s) {
            clocks.push_back(std::make_unique<VirtualClock>());
            return Board::create(s, clocks.back().get());
        };
        return d;
    }
    std::unique_ptr<JobDialog> dialog() { return dialog(base); }
    std::map<QString, int> results() {
        QString error;
        auto r = Registry::open(*parse_registry_location("sqlite:" + dir.filePath("registry.sqlite")), &error);
        std::map<QString, int> counts;
        if (r) r->for_each_receiver([&](const ReceiverRecord& rec) { ++counts[rec.result]; });
        return counts;
    }

    QTemporaryDir dir;
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
    QString base;
    VirtualClock window_clock;
    BoardChoice window_choice;
    std::unique_ptr<Board> window_board;
    std::vector<std::unique_ptr<VirtualClock>> clocks;
    int pumped = 0;
};

TEST_F(JobRig, ARangeOnTheWindowsBoardAndAnotherOneRowPerBoard) {
    auto d = dialog();
    d->txtRange->setText("5000:6");
    d->txtBoards->setText(window_choice.text() + " sim-i2c:" + dir.filePath("second.bin"));
    d->chkContinuous->setChecked(true);
    EXPECT_EQ(d->lblRegistry->text(), "sqlite:" + dir.filePath("registry.sqlite"));
    ASSERT_TRUE(d->start()) << d->txtLog->toPlainText().toStdString();
    EXPECT_FALSE(d->cmdStart->isEnabled());
    EXPECT_FALSE(d->cmdClose->isEnabled());
    // The window's board runs in a worker now: no window events from there.
    EXPECT_FALSE(window_board->bus().event_pump());
    d->wait();
    ASSERT_EQ(d->tblBoards->rowCount(), 2);
    EXPECT_EQ(d->tblBoards->item(0, 0)->text(), window_choice.text());
    EXPECT_EQ(d->tblBoards->item(0, 5)->text().toInt() + d->tblBoards->item(1, 5)->text().toInt(), 6);
    EXPECT_EQ(d->tblBoards->item(0, 1)->text(), "done");
    const QString log = d->txtLog->toPlainText();
    EXPECT_TRUE(log.contains(window_choice.text() + ": receiver 1 of 6 of job base.tbl, capcode 5000: ok") ||
                log.contains("second.bin: receiver 1 of 6 of job base.tbl, capcode 5000: ok"))
        << log.toStdString();
    EXPECT_EQ(d->lblSummary->text(), "Job base.tbl: 6 of 6 done; this station 6 ok, 0 failed");
    EXPECT_TRUE(d->cmdStart->isEnabled());
    EXPECT_TRUE(window_board->bus().event_pump()) << "the window's pump is back";
    EXPECT_EQ(results()["ok"], 6);
}

TEST_F(JobRig, EachStartProgramsOneReceiverPerBoardAndTheJobResumes) {
    auto d = dialog();
    d->txtRange->setText("6000:3");
    d->txtJob->setText("rounds");
    for (int round = 1; round <= 4; ++round) {
        ASSERT_TRUE(d->start()) << d->txtLog->toPlainText().toStdString();
        d->wait();
        EXPECT_EQ(results()["ok"], std::min(round, 3)) << round;
    }
    EXPECT_EQ(d->lblSummary->text(), "Job rounds: 3 of 3 done; this station 0 ok, 0 failed");
}

TEST_F(JobRig, BadRowsAreListedWithTheirLinesAndNothingIsProgrammed) {
    const QString rows = dir.filePath("rows.csv");
    QFile f(rows);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("capcodes.1.capcode,prompts.1.text\n7000,A\n70x1,B\n7000,C\n");
    f.close();
    auto d = dialog();
    d->txtRows->setText(rows);
    d->optRows->setChecked(true);
    EXPECT_FALSE(d->start());
    const QString log = d->txtLog->toPlainText();
    EXPECT_TRUE(log.contains("rows.csv line 3: capcodes.1.capcode=70x1: Please insert a numeric!"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("rows.csv line 4: capcode 7000 is already in the job (rows.csv line 2)"))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith("Nothing programmed."));
    EXPECT_EQ(d->tblBoards->rowCount(), 0);
    EXPECT_TRUE(results().empty());
}

// A clock that keeps the length of every busy wait: each line-delay unit of
// the parallel-port board is one.
struct RecordingClock : VirtualClock {
    void spin_until(std::int64_t deadline_ns) override {
        waits.push_back(deadline_ns - now_ns());
        VirtualClock::spin_until(deadline_ns);
    }
    std::vector<std::int64_t> waits;
};

TEST_F(JobRig, TheStationsOtherBoardsWaitTheWindowsLineDelay) {
    // The window's board on the parallel port at 200 µs.
    window_choice = *parse_board_choice("sim:" + dir.filePath("window.bin"));
    window_board = Board::create(BoardSettings{window_choice, 200, {}}, &window_clock);
    ASSERT_TRUE(window_board->open().driver.ok);
    auto d = dialog();
    std::vector<std::unique_ptr<RecordingClock>> recorded;
    d->make_board = [&](const BoardSettings& s) {
        recorded.push_back(std::make_unique<RecordingClock>());
        return Board::create(s, recorded.back().get());
    };
    d->txtRange->setText("7000:1");
    d->txtBoards->setText("sim:" + dir.filePath("second.bin"));
    ASSERT_TRUE(d->start()) << d->txtLog->toPlainText().toStdString();
    d->wait();
    EXPECT_EQ(results()["ok"], 1) << d->txtLog->toPlainText().toStdString();
    ASSERT_EQ(recorded.size(), 1u);
    const auto& waits = recorded[0]->waits;
    EXPECT_GT(std::count(waits.begin(), waits.end(), 200000), 1000);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), std::int64_t{kDefaultLineDelayUs} * 1000), 0);
}

TEST_F(JobRig, TheStationOffersItsLastFieldsAgain) {
    const QString rows = dir.filePath("order.csv");
    QFile f(rows);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("capcodes.1.capcode\n7100\n");
    f.close();
    const QString boards = window_choice.text() + " sim-i2c:" + dir.filePath("second.bin");
    {
        auto d = dialog();
        d->txtRange->setText("5100:2");
        d->txtRows->setText(rows);
        d->optRows->setChecked(true);
        d->txtJob->setText("kept");
        d->txtStation->setText("bench 3");
        d->txtBoards->setText(boards);
        d->chkContinuous->setChecked(true);
        ASSERT_TRUE(d->start()) << d->txtLog->toPlainText().toStdString();
        d->wait();
        EXPECT_TRUE(d->txtLog->toPlainText().contains("Job kept: 1 receiver (new), 0 done."))
            << d->txtLog->toPlainText().toStdString();
    }
    // Opened again from the window (which hands over no base file): everything is back.
    auto again = dialog(QString());
    EXPECT_EQ(again->txtBase->text(), base);
    EXPECT_EQ(again->txtRange->text(), "5100:2");
    EXPECT_EQ(again->txtRows->text(), rows);
    EXPECT_TRUE(again->optRows->isChecked());
    EXPECT_EQ(again->txtJob->text(), "kept");
    EXPECT_EQ(again->txtStation->text(), "bench 3");
    EXPECT_EQ(again->txtBoards->text(), boards);
    EXPECT_TRUE(again->chkContinuous->isChecked());
    // Closing keeps what was typed, too, without a start.
    again->optRange->setChecked(true);
    again->txtRange->setText("5200:1");
    again->cmdClose->click();
    auto third = dialog(QString());
    EXPECT_TRUE(third->optRange->isChecked());
    EXPECT_EQ(third->txtRange->text(), "5200:1");
    // The resumed job goes on where it stopped.
    third->optRows->setChecked(true);
    ASSERT_TRUE(third->start()) << third->txtLog->toPlainText().toStdString();
    third->wait();
    EXPECT_TRUE(third->txtLog->toPlainText().contains("Job kept: 1 receiver, 1 done."))
        << third->txtLog->toPlainText().toStdString();
}

TEST_F(JobRig, EveryBoardHasARowANewStartClearsThemAndATakenNameShowsItsJob) {
    auto d = dialog();
    d->txtRange->setText("3000:4");
    d->txtJob->setText("rj");
    const QString broken = "sim:" + dir.path(); // a folder is no memory file: it does not start
    d->txtBoards->setText(window_choice.text() + " " + broken);
    ASSERT_TRUE(d->start()) << d->txtLog->toPlainText().toStdString();
    d->wait();
    ASSERT_EQ(d->tblBoards->rowCount(), 2);
    EXPECT_EQ(d->tblBoards->item(1, 0)->text(), broken);
    EXPECT_EQ(d->tblBoards->item(1, 0)->toolTip(), broken); // the whole name, the column cuts it in the middle
    EXPECT_EQ(d->tblBoards->textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(d->tblBoards->item(1, 1)->text().startsWith("not started: "))
        << d->tblBoards->item(1, 1)->text().toStdString();
    EXPECT_GT(d->tblBoards->item(1, 1)->text().size(), QString("not started: ").size());
    EXPECT_EQ(d->tblBoards->item(0, 5)->text(), "1");
    EXPECT_TRUE(d->txtLog->toPlainText().contains("Job rj: 4 receivers (new), 0 done."));

    // The same name with other receivers: refused in the window's words, and
    // the rows of the last start are gone.
    d->txtRange->setText("3000:5");
    EXPECT_FALSE(d->start());
    EXPECT_EQ(d->tblBoards->rowCount(), 0);
    const QString log = d->txtLog->toPlainText();
    EXPECT_TRUE(
        log.contains("A job named rj exists with other contents: receivers 3000-3003. Choose another job name."))
        << log.toStdString();
    EXPECT_FALSE(log.contains("--job"));
}

TEST(CapcodeRanges, RunsAreJoinedAndLongListsCut) {
    EXPECT_EQ(capcode_ranges_text({3000, 3001, 3002, 3003}), "3000-3003");
    EXPECT_EQ(capcode_ranges_text({5, 7, 8, 20}), "5, 7-8, 20");
    EXPECT_EQ(capcode_ranges_text({1, 3, 5, 7}, 2), "1, 3, ...");
    EXPECT_EQ(capcode_ranges_text({}), "");
}

TEST(RegistryDialog, KeepsALocationAndRefusesAMalformedOne) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    RegistryDialog d(settings);
    d.txtRegistry->setText("mysql://x/y");
    EXPECT_FALSE(d.keep());
    EXPECT_FALSE(d.lblError->text().isEmpty());
    EXPECT_TRUE(stored_registry_text(settings).isEmpty());
    d.txtRegistry->setText("postgresql://qrt58@server:5433/production");
    EXPECT_TRUE(d.keep());
    EXPECT_EQ(stored_registry_text(settings), "postgresql://qrt58@server:5433/production");
    EXPECT_EQ(d.lblInUse->text(), "In use: postgresql://qrt58@server:5433/production");
    const auto where = parse_registry_location(stored_registry_text(settings));
    ASSERT_TRUE(where);
    EXPECT_EQ(where->port, 5433);
    EXPECT_EQ(where->database, "production");
    d.txtRegistry->clear();
    EXPECT_TRUE(d.keep());
    EXPECT_TRUE(stored_registry_text(settings).isEmpty());
    // A password never goes into the plain settings file, nor on the screen.
    d.txtRegistry->setText("postgresql://qrt58:s3cret@server/production");
    EXPECT_FALSE(d.keep());
    EXPECT_TRUE(d.lblError->text().contains(".pgpass")) << d.lblError->text().toStdString();
    EXPECT_TRUE(stored_registry_text(settings).isEmpty());
    d.txtRegistry->setText("postgresql://qrt58:s3cret@server:99999/production");
    EXPECT_FALSE(d.keep());
    EXPECT_FALSE(d.lblError->text().contains("s3cret")) << d.lblError->text().toStdString();
    settings.sync();
    QFile file(dir.filePath("s.ini"));
    EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("s3cret"));
}

} // namespace
