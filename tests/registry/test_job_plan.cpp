// Jobs without a database: registry locations, ranges, CSV rows (quoting,
// line breaks, CRLF), and what a receiver records as programmed.
#include "job_plan.h"
#include "registry_location.h"

#include "capcode.h"
#include "cli_set.h"
#include "default_image.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt58;

namespace {

ApplySettings rules() {
    return [](PagerTable& image, const std::vector<std::string>& a, std::string& error) {
        return cli::apply_assignments(image, a, error);
    };
}

TEST(RegistryLocation, UrlsAndPaths) {
    struct Case {
        const char* text;
        bool ok;
        const char* shown; // text() of the parsed location
    };
    const Case cases[] = {
        {"postgresql://qrt58@server/production", true, "postgresql://qrt58@server/production"},
        {"postgres://qrt58:secret@10.0.0.5:5433/p", true, "postgresql://qrt58@10.0.0.5:5433/p"},
        {"postgresql:", true, "postgresql:"},
        {"sqlite:/var/lib/qrt58/r.sqlite", true, "sqlite:/var/lib/qrt58/r.sqlite"},
        {"shop/registry.sqlite", true, "sqlite:shop/registry.sqlite"},
        // libpq's addresses: parameters, a socket folder, a database name with '/'.
        {"postgresql://h/db?sslmode=require", true, "postgresql://h/db?sslmode=require"},
        {"postgresql://u:secret@%2Frun%2Fpostgresql/db?password=secret&application_name=st%201", true,
         "postgresql://u@%2Frun%2Fpostgresql/db?application_name=st%201"},
        {"postgresql://h/a/b", true, "postgresql://h/a%2Fb"},
        {"postgresql://h/db?sslmode", false, ""},
        {"mysql://h/db", false, ""},
        {"sqlite:", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto where = parse_registry_location(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(where.has_value(), c.ok) << error.toStdString();
        if (where) EXPECT_EQ(where->text(), QString::fromLatin1(c.shown));
        else EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(parse_registry_location("postgres://qrt58:secret@h/p")->password, "secret");
}

TEST(JobRange, Parsing) {
    EXPECT_EQ(parse_job_range("1000:3")->step, 1);
    EXPECT_EQ(parse_job_range("1000:3:16")->step, 16);
    for (const char* bad : {"1000", "1000:0", "1000:3:0", "-5:3", "a:3", "1000:3:1:1", "1000:", ""}) {
        QString error;
        EXPECT_FALSE(parse_job_range(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.contains("FIRST:COUNT[:STEP]"));
    }
    JobPlan plan;
    plan.base = build_default_image();
    plan_range(plan, *parse_job_range("2000:3:5"));
    ASSERT_EQ(plan.receivers.size(), 3u);
    EXPECT_TRUE(check_job(plan, rules()).empty());
    EXPECT_EQ(plan.receivers[2].capcodes, std::vector<qint64>{2010});
    EXPECT_EQ(plan.where(3), "receiver 3 of the range");
}

// No refusal of a location repeats its password, whatever is wrong with it;
// the one function that hides it also hides a password= parameter.
TEST(RegistryLocation, RefusalsNeverShowThePassword) {
    for (const char* url :
         {"postgresql://u:s3cret@h/db?nosuch=1", "postgresql://u:s3cret@h:99999/db", "postgresql://u:s3cret@h:port/db",
          "postgresql://u:s3cret@h/db?sslmode", "postgresql://u:s3cret@h/db#part", "postgres://u:s3c@ret@h/a?ssl=false",
          "postgresql://u@h/db?password=s3cret&nosuch=1", "postgresql://u:s3cret@h:0x10/db"}) {
        SCOPED_TRACE(url);
        QString error;
        EXPECT_FALSE(parse_registry_location(QString::fromLatin1(url), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains("s3c")) << error.toStdString();
    }
    const std::pair<const char*, const char*> redacted[] = {
        {"postgresql://u:s3cret@h:5432/db", "postgresql://u:***@h:5432/db"},
        {"postgresql://u@h/db", "postgresql://u@h/db"},
        {"postgresql://h:5432/db", "postgresql://h:5432/db"},
        {"postgres://u:s3c@r/et@h/db?sslmode=require", "postgres://u:***@h/db?sslmode=require"},
        {"postgresql://u@h/db?sslmode=require&password=s3cret&connect_timeout=5",
         "postgresql://u@h/db?sslmode=require&password=***&connect_timeout=5"},
        {"host=h password='s3 cret' dbname=d", "host=h password=*** dbname=d"},
        {"host=h PASSWORD = s3cret", "host=h PASSWORD = ***"},
        {"sqlite:/tmp/password=x.sqlite", "sqlite:/tmp/password=x.sqlite"},
    };
    for (const auto& [text, shown] : redacted) EXPECT_EQ(redact_registry_text(QString::fromLatin1(text)), shown);
}

// A range is refused at once, in one line, when a value would pass the largest
// capcode capcode 1 takes (never computed past it, so nothing overflows).
TEST(JobRange, ValuesPastTheCapcodeLimitAreRefusedAtOnce) {
    const qint64 shortest = range_limit(build_default_image());
    EXPECT_EQ(shortest, 2031615);
    const qint64 longest = static_cast<qint64>(kLongLimit);
    struct Case {
        const char* text;
        qint64 limit;
        bool ok;
    };
    const Case cases[] = {
        {"1:1000000:9223372036854775807", longest, false},
        {"9223372036854775807:2", longest, false},
        {"9223372036854775807:1", longest, false},
        {"1:1000000:4294967296", longest, false},
        {"2031611:5", shortest, true},
        {"2031612:5", shortest, false},
        {"1:1000:1000000", shortest, false},
        {"1:1000:1000000", longest, true},
        {"4290999999:2", longest, true},
        {"4290999999:3", longest, false},
        {"1:1000000", shortest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto range = parse_job_range(QString::fromLatin1(c.text), &error, c.limit);
        ASSERT_EQ(range.has_value(), c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(error.contains("largest capcode")) << error.toStdString();
            EXPECT_FALSE(error.contains('\n'));
        }
    }
    // A long text is echoed by its start only.
    QString error;
    EXPECT_FALSE(parse_job_range(QStringLiteral("1:") + QString(1000000, '9'), &error));
    EXPECT_LT(error.size(), 300);
}

// A refused cell or name of any length is echoed by its start only.
TEST(JobRows, ALongCellOrNameIsEchoedByItsStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    const QByteArray huge(1000000, 'A');
    for (const QByteArray& csv :
         {"capcodes.1.capcode,prompts.1.text\n3000," + huge + "\n",
          "capcodes.1.capcode\n3" + QByteArray(1000000, '1') + "\n", "capcodes.1.capcode," + huge + "\n3000,x\n",
          "capcodes.1.capcode," + huge + "," + huge + "\n3000,,\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(csv);
        f.close();
        JobPlan plan;
        plan.base = build_default_image();
        auto problems = plan_rows(plan, path);
        const auto more = check_job(plan, rules());
        problems.insert(problems.end(), more.begin(), more.end());
        ASSERT_FALSE(problems.empty());
        for (const JobProblem& p : problems) EXPECT_LT(p.text.size(), 300) << p.text.left(100).toStdString();
    }
}

TEST(JobRows, QuotedFieldsLineBreaksAndCrlf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A quoted comma, a doubled quote, CRLF endings, a blank line, an empty
    // cell (the base's setting stays) and a quoted field over two lines.
    f.write(" capcodes.1.capcode , prompts.1.text ,capcodes.2.capcode\r\n"
            "3000,\"A,B\",\r\n"
            "\r\n"
            "3001,\"say \"\"hi\"\"\",2003001\r\n"
            "3002,\"two\nlines\",\n");
    f.close();
    JobPlan plan;
    plan.base = build_default_image();
    ASSERT_TRUE(plan_rows(plan, path).empty());
    ASSERT_EQ(plan.receivers.size(), 3u);
    EXPECT_EQ(plan.receivers[0].line, 2);
    EXPECT_EQ(plan.receivers[1].line, 4);
    EXPECT_EQ(plan.receivers[2].line, 5);
    EXPECT_EQ(plan.receivers[0].settings, (std::vector<std::string>{"capcodes.1.capcode=3000", "prompts.1.text=A,B"}));
    EXPECT_EQ(plan.receivers[1].settings[1], "prompts.1.text=say \"hi\"");
    EXPECT_EQ(plan.receivers[2].settings[1], "prompts.1.text=two\nlines");
    EXPECT_EQ(plan.receivers[1].own_slots, (std::vector<int>{0, 1}));
    // The line break survives the parsing; set's rules refuse it, on the row's line.
    const auto problems = check_job(plan, rules());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_TRUE(problems[0].text.startsWith("prompts.1.text=two\nlines: ")) << problems[0].text.toStdString();
    // Each receiver's own capcodes, as stored, in column order.
    EXPECT_EQ(plan.receivers[0].capcodes, std::vector<qint64>{3000});
    EXPECT_EQ(plan.receivers[1].capcodes, (std::vector<qint64>{3001, 2003001}));
    EXPECT_EQ(plan.where(4), "rows.csv line 4");

    // Unclosed quote and a missing file are problems of the file itself.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("capcodes.1.capcode\n\"3000\n");
    f.close();
    const auto unclosed = plan_rows(plan, path);
    ASSERT_EQ(unclosed.size(), 1u);
    EXPECT_EQ(unclosed[0].line, 2);
    EXPECT_EQ(plan_rows(plan, dir.filePath("none.csv"))[0].text, dir.filePath("none.csv") + " does not exist");
    EXPECT_EQ(plan_rows(plan, dir.path())[0].text, dir.path() + " is not a regular file");
}

TEST(JobRows, TheDigestFollowsTheBaseAndTheRowsAndTheImageDigestTheWrite) {
    JobPlan a;
    a.name = "j";
    a.base = build_default_image();
    plan_range(a, {100, 3, 1});
    check_job(a, rules());
    JobPlan b = a;
    EXPECT_EQ(job_spec(a).plan_sha256, job_spec(b).plan_sha256);
    plan_range(b, {100, 4, 1});
    EXPECT_NE(job_spec(a).plan_sha256, job_spec(b).plan_sha256);
    b = a;
    b.base[0x7A0] ^= 1;
    EXPECT_NE(job_spec(a).plan_sha256, job_spec(b).plan_sha256);
    EXPECT_EQ(job_spec(a).items[1].capcodes, std::vector<qint64>{101});
    // The digest is of the bytes a write leaves: checksum and write marker stamped.
    const PagerTable image = *receiver_image(a, 0, rules());
    PagerTable stamped = image;
    stamped[kWriteMarkerAddress] = 1;
    stamp_checksum(stamped);
    EXPECT_EQ(written_image_sha256(image), written_image_sha256(stamped));
    EXPECT_EQ(programmed_capcodes(image).front(), 100);
}

} // namespace
