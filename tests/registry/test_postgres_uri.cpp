// PostgreSQL addresses as libpq takes them: one table of addresses with what
// they name or why they are refused; every accepted one written back without
// its password names the same server again.
#include "postgres_uri.h"

#include <gtest/gtest.h>

using namespace qrt58;

namespace {

using Parameters = std::vector<std::pair<QString, QString>>;

struct Case {
    const char* text;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* database;
    Parameters parameters;
};

const QString kSecret = QStringLiteral("hunter2");

} // namespace

TEST(PostgresUri, AddressesAsLibpqTakesThem) {
    const std::vector<Case> cases = {
        {"postgresql://u@db/production?sslmode=require", "db", -1, "u", "", "production", {{"sslmode", "require"}}},
        {"postgres://u:hunter2@db.example:5433/prod", "db.example", 5433, "u", "hunter2", "prod", {}},
        {"postgresql://qrt58:s3cr%40t%2F@server/production", "server", -1, "qrt58", "s3cr@t/", "production", {}},
        // A socket folder as host, encoded or as a parameter.
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/prod", "/var/run/postgresql", -1, "", "", "prod", {}},
        {"postgresql://%2Ftmp%2Fpg:5433/prod", "/tmp/pg", 5433, "", "", "prod", {}},
        {"postgresql:///prod?host=/var/run/postgresql&port=5433", "/var/run/postgresql", 5433, "", "", "prod", {}},
        {"postgresql://[::1]:5432/db", "::1", 5432, "", "", "db", {}},
        {"postgresql://[2001:db8::7]/db", "2001:db8::7", -1, "", "", "db", {}},
        // Several hosts: one port for all, or one each.
        {"postgresql://a:5432,b:5432/db", "a,b", 5432, "", "", "db", {}},
        {"postgresql://a:5432,b:5433/db", "a,b", -1, "", "", "db", {{"port", "5432,5433"}}},
        {"postgresql://u@h/db?sslmode=verify-full&sslrootcert=%2Fetc%2Fqrt58%2Fca.pem&connect_timeout=5"
         "&application_name=station%201",
         "h",
         -1,
         "u",
         "",
         "db",
         {{"sslmode", "verify-full"},
          {"sslrootcert", "/etc/qrt58/ca.pem"},
          {"connect_timeout", "5"},
          {"application_name", "station 1"}}},
        {"postgresql://h/db?ssl=true", "h", -1, "", "", "db", {{"sslmode", "require"}}},
        {"postgresql://h/db?user=v&password=hunter2&dbname=other&sslmode=disable&sslmode=prefer",
         "h",
         -1,
         "v",
         "hunter2",
         "other",
         {{"sslmode", "prefer"}}},
        {"postgresql://", "", -1, "", "", "", {}},
        {"postgresql://u:hunter2@h", "h", -1, "u", "hunter2", "", {}},
        {"postgresql://h/db?service=plant&target_session_attrs=read-write",
         "h",
         -1,
         "",
         "",
         "db",
         {{"service", "plant"}, {"target_session_attrs", "read-write"}}},
        // Refused, with their reasons.
        {"postgresql://u:hunter2@h:99999/db", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://u:hunter2@h:port/db", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://h/db?frobnicate=1", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://u:hunter2@h/db#top", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://h/db?sslmode", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://u:%zz@h/db", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://h/db%00", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://h/db?application_name=a;b", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://h/db?ssl=false", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"postgresql://[::1/db", nullptr, 0, nullptr, nullptr, nullptr, {}},
        {"mysql://h/db", nullptr, 0, nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const auto a = parse_postgres_uri(QString::fromUtf8(c.text), &why);
        if (!c.host) {
            EXPECT_FALSE(a);
            EXPECT_FALSE(why.isEmpty());
            EXPECT_FALSE(why.contains(kSecret)) << why.toStdString();
            continue;
        }
        ASSERT_TRUE(a) << why.toStdString();
        EXPECT_EQ(a->host, QString::fromUtf8(c.host));
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->user, QString::fromUtf8(c.user));
        EXPECT_EQ(a->password, QString::fromUtf8(c.password));
        EXPECT_EQ(a->database, QString::fromUtf8(c.database));
        EXPECT_EQ(a->parameters, c.parameters);

        // Written back: the same server, database and parameters, never the password.
        const QString text = postgres_uri_text(*a);
        EXPECT_FALSE(text.contains(kSecret)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("password"))) << text.toStdString();
        const auto again = parse_postgres_uri(text, &why);
        ASSERT_TRUE(again) << text.toStdString() << ": " << why.toStdString();
        PostgresAddress without = *a;
        without.password.clear();
        EXPECT_EQ(*again, without) << text.toStdString();
    }
}

TEST(PostgresUri, ConnectOptionsQuoteForLibpqAndKeepTheGivenOnes) {
    const auto a = parse_postgres_uri(
        QStringLiteral("postgresql://h/db?application_name=station%201&sslrootcert=%2Fa%5Cb%27c.pem"));
    ASSERT_TRUE(a);
    EXPECT_EQ(postgres_connect_options(*a, {{QStringLiteral("connect_timeout"), QStringLiteral("10")},
                                            {QStringLiteral("application_name"), QStringLiteral("qrt58")}}),
              QStringLiteral("connect_timeout=10;application_name='station 1';sslrootcert='/a\\\\b\\'c.pem'"));
}
