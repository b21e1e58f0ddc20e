#include "platform/fb/dpb.h"

#include "platform/fb/database.h"
#include "platform/fb/error.h"

#include <ibase.h>

#include <map>

namespace qv::fb::detail {

using namespace Firebird;

namespace {

enum class ParamKind { Text, Int, Flag };

struct DpbName {
    unsigned char tag;
    ParamKind kind;
};

// The connection parameters the system writes in its settings; names as the client's
// parameter-block constants without their "isc_dpb_" prefix.
const std::map<QString, DpbName>& dpbNames()
{
    static const std::map<QString, DpbName> names = {
        {QStringLiteral("user_name"), {isc_dpb_user_name, ParamKind::Text}},
        {QStringLiteral("password"), {isc_dpb_password, ParamKind::Text}},
        {QStringLiteral("lc_ctype"), {isc_dpb_lc_ctype, ParamKind::Text}},
        {QStringLiteral("sql_role_name"), {isc_dpb_sql_role_name, ParamKind::Text}},
        {QStringLiteral("sql_dialect"), {isc_dpb_sql_dialect, ParamKind::Int}},
        {QStringLiteral("page_size"), {isc_dpb_page_size, ParamKind::Int}},
        {QStringLiteral("num_buffers"), {isc_dpb_num_buffers, ParamKind::Int}},
        {QStringLiteral("connect_timeout"), {isc_dpb_connect_timeout, ParamKind::Int}},
        {QStringLiteral("force_write"), {isc_dpb_force_write, ParamKind::Int}},
        {QStringLiteral("set_db_charset"), {isc_dpb_set_db_charset, ParamKind::Text}},
        {QStringLiteral("process_name"), {isc_dpb_process_name, ParamKind::Text}},
        {QStringLiteral("auth_plugin_list"), {isc_dpb_auth_plugin_list, ParamKind::Text}},
        {QStringLiteral("config"), {isc_dpb_config, ParamKind::Text}},
        {QStringLiteral("no_garbage_collect"), {isc_dpb_no_garbage_collect, ParamKind::Flag}},
        {QStringLiteral("no_db_triggers"), {isc_dpb_no_db_triggers, ParamKind::Flag}},
    };
    return names;
}

}  // namespace

void fillDpb(IXpbBuilder* dpb, ThrowStatusWrapper* st, const QStringList& params, QByteArray& charset,
             std::optional<int> connectTimeout)
{
    bool haveCharset = false;
    bool haveTimeout = false;
    for (const QString& raw : params) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (name.startsWith(QLatin1String("isc_dpb_")))
            name = name.mid(8);
        const auto it = dpbNames().find(name);
        if (it == dpbNames().end())
            throw Error(QStringLiteral("Parâmetro de conexão desconhecido: \"%1\"").arg(name));
        const DpbName& d = it->second;
        if (d.tag == isc_dpb_connect_timeout) {
            haveTimeout = true;
            if (connectTimeout)
                continue;
        }
        switch (d.kind) {
        case ParamKind::Text:
            dpb->insertString(st, d.tag, value.toUtf8().constData());
            break;
        case ParamKind::Int: {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok)
                throw Error(QStringLiteral("O parâmetro de conexão \"%1\" precisa de um número inteiro").arg(name));
            dpb->insertInt(st, d.tag, n);
            break;
        }
        case ParamKind::Flag:
            dpb->insertInt(st, d.tag, 1);
            break;
        }
        if (d.tag == isc_dpb_lc_ctype) {
            charset = value.toUpper().toLatin1();
            haveCharset = true;
        }
    }
    if (!haveCharset) {
        charset = "UTF8";
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
    }
    // The client's own default leaves a call waiting 180 s for a server that does not answer.
    if (connectTimeout || !haveTimeout)
        dpb->insertInt(st, isc_dpb_connect_timeout, connectTimeout.value_or(int(kConnectTimeout.count())));
}

}  // namespace qv::fb::detail
