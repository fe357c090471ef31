#include "registry_location.h"
#include "postgres_uri.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace qrt58 {
namespace {
const QString kRegistryKey = QStringLiteral("registry/location");
}

QString RegistryLocation::text() const {
    if (kind == Kind::Sqlite) return QStringLiteral("sqlite:") + path;
    if (host.isEmpty() && user.isEmpty() && database.isEmpty() && port < 0 && parameters.empty())
        return QStringLiteral("postgresql:");
    return postgres_uri_text({host, port, user, QString(), database, parameters});
}

QString redact_registry_text(const QString& text) {
    QString shown = text;
    // The password of the user part: SCHEME://USER:PASSWORD@HOST... The last
    // '@' of the text ends it: a password typed without its escapes may hold
    // '@', '/', '?' or '#', and hiding too much is harmless.
    const int scheme = shown.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const int authority = scheme + 3;
        const int at = shown.lastIndexOf('@');
        if (at >= authority) {
            const int colon = shown.indexOf(':', authority);
            if (colon >= 0 && colon < at) shown.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
        }
    }
    // A password given as a parameter: ?password=... in a URL, password=...
    // in a key=value connection description (quoted or not).
    static const QRegularExpression parameter(
        QStringLiteral("((?:^|[?&;\\s])password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|[^&#;\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    shown.replace(parameter, QStringLiteral("\\1***"));
    return shown;
}

std::optional<RegistryLocation> parse_registry_location(const QString& text, QString* error) {
    const auto bad = [&](const QString& why) -> std::optional<RegistryLocation> {
        // Every refusal names the location without its password.
        const QString shown = redact_registry_text(text);
        if (error) *error = QStringLiteral("registry '%1': %2").arg(shown, why);
        return std::nullopt;
    };
    RegistryLocation r;
    if (text.isEmpty()) return bad(QStringLiteral("no location given"));
    if (text == QLatin1String("postgresql:") || text == QLatin1String("postgres:")) {
        r.kind = RegistryLocation::Kind::Postgres;
        return r;
    }
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        QString why;
        const auto address = parse_postgres_uri(text, &why);
        if (!address) return bad(why);
        r.kind = RegistryLocation::Kind::Postgres;
        r.host = address->host;
        r.user = address->user;
        r.password = address->password;
        r.port = address->port;
        r.database = address->database;
        r.parameters = address->parameters;
        return r;
    }
    QString path = text;
    if (text.startsWith(QLatin1String("sqlite:"))) path = text.mid(7);
    else if (text.contains(QLatin1String("://")))
        return bad(QStringLiteral("use postgresql://USER@HOST/DB, sqlite:PATH or a file path"));
    if (path.isEmpty()) return bad(QStringLiteral("no file given"));
    r.path = path;
    return r;
}

QString default_registry_file() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/registry.sqlite");
}

bool postgres_environment() {
    return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE") ||
           !qEnvironmentVariableIsEmpty("PGSERVICE");
}

std::optional<RegistryLocation> resolve_registry_location(const QString& given, QSettings& settings, QString* error) {
    if (!given.isEmpty()) return parse_registry_location(given, error);
    const QString stored = stored_registry_text(settings);
    if (!stored.isEmpty()) return parse_registry_location(stored, error);
    RegistryLocation r;
    if (postgres_environment()) {
        r.kind = RegistryLocation::Kind::Postgres;
        return r;
    }
    r.path = default_registry_file();
    return r;
}

QString stored_registry_text(QSettings& settings) { return settings.value(kRegistryKey).toString(); }

void store_registry_text(QSettings& settings, const QString& text) {
    if (text.isEmpty()) settings.remove(kRegistryKey);
    else settings.setValue(kRegistryKey, text);
}

} // namespace qrt58
