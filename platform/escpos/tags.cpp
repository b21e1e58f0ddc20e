#include "platform/escpos/tags.h"

#include <array>
#include <optional>

namespace qv::escpos {

bool operator==(const Texto& a, const Texto& b) { return a.texto == b.texto; }
bool operator==(const Zerar&, const Zerar&) { return true; }
bool operator==(const Alinhar& a, const Alinhar& b) { return a.alinhamento == b.alinhamento; }
bool operator==(const FimLinha&, const FimLinha&) { return true; }
bool operator==(const CorteParcial&, const CorteParcial&) { return true; }
bool operator==(const BarrasMostrar& a, const BarrasMostrar& b) { return a.mostrar == b.mostrar; }
bool operator==(const BarrasLargura& a, const BarrasLargura& b) { return a.largura == b.largura; }
bool operator==(const BarrasAltura& a, const BarrasAltura& b) { return a.altura == b.altura; }
bool operator==(const CodigoBarras& a, const CodigoBarras& b) { return a.tipo == b.tipo && a.digitos == b.digitos; }

QString escaparDado(QStringView dado)
{
    QString out;
    out.reserve(dado.size());
    for (const QChar c : dado) {
        if (c.unicode() < 0x20) continue;
        if (c == u'&') out += u"&amp;";
        else if (c == u'<') out += u"&lt;";
        else out += c;
    }
    return out;
}

namespace {

struct TagSimples {
    QStringView tag;
    Comando comando;
};

const std::array<TagSimples, 6>& tagsSimples()
{
    static const std::array<TagSimples, 6> tags = {{
        {u"</zera>", Zerar{}},
        {u"</ce>", Alinhar{Alinhamento::Centro}},
        {u"</ae>", Alinhar{Alinhamento::Esquerda}},
        {u"</ad>", Alinhar{Alinhamento::Direita}},
        {u"</lf>", FimLinha{}},
        {u"</corte_parcial>", CorteParcial{}},
    }};
    return tags;
}

// "<name>content</name>" at the start of `texto`: the content, and the length taken.
std::optional<std::pair<QStringView, qsizetype>> envolvido(QStringView texto, QStringView nome)
{
    const QString abre = QStringLiteral("<%1>").arg(nome);
    const QString fecha = QStringLiteral("</%1>").arg(nome);
    if (!texto.startsWith(abre)) return std::nullopt;
    const qsizetype fim = texto.indexOf(fecha, abre.size());
    if (fim < 0) return std::nullopt;
    return std::pair{texto.mid(abre.size(), fim - abre.size()), fim + fecha.size()};
}

std::optional<int> inteiro(QStringView texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok || n < 0 || texto.isEmpty() || !texto.front().isDigit()) return std::nullopt;
    return n;
}

QString decodificarEntidades(QStringView texto)
{
    QString out;
    out.reserve(texto.size());
    qsizetype i = 0;
    for (qsizetype e = texto.indexOf(u'&'); e >= 0; e = texto.indexOf(u'&', i)) {
        out += texto.mid(i, e - i);
        if (texto.mid(e).startsWith(u"&lt;")) {
            out += u'<';
            i = e + 4;
        } else if (texto.mid(e).startsWith(u"&amp;")) {
            out += u'&';
            i = e + 5;
        } else {
            out += u'&';
            i = e + 1;
        }
    }
    out += texto.mid(i);
    return out;
}

// The tag opening at the start of `texto`, if it is a known one.
std::optional<std::pair<Comando, qsizetype>> tagEm(QStringView texto)
{
    for (const auto& t : tagsSimples()) {
        if (texto.startsWith(t.tag)) return std::pair{t.comando, t.tag.size()};
    }
    if (auto m = envolvido(texto, u"barra_mostrar")) {
        if (auto n = inteiro(m->first)) return std::pair{Comando{BarrasMostrar{*n != 0}}, m->second};
    }
    if (auto m = envolvido(texto, u"barra_largura")) {
        if (auto n = inteiro(m->first)) return std::pair{Comando{BarrasLargura{*n}}, m->second};
    }
    if (auto m = envolvido(texto, u"barra_altura")) {
        if (auto n = inteiro(m->first)) return std::pair{Comando{BarrasAltura{*n}}, m->second};
    }
    if (auto m = envolvido(texto, u"ean13")) {
        return std::pair{Comando{CodigoBarras{TipoBarras::Ean13, decodificarEntidades(m->first)}}, m->second};
    }
    if (auto m = envolvido(texto, u"inter")) {
        return std::pair{Comando{CodigoBarras{TipoBarras::Intercalado2de5, decodificarEntidades(m->first)}},
                         m->second};
    }
    return std::nullopt;
}

}  // namespace

std::vector<Comando> analisarTags(QStringView textoComTags)
{
    std::vector<Comando> out;
    QString pendente;
    const auto fecharTexto = [&] {
        if (pendente.isEmpty()) return;
        out.emplace_back(Texto{decodificarEntidades(pendente)});
        pendente.clear();
    };
    qsizetype i = 0;
    while (i < textoComTags.size()) {
        qsizetype lt = i;
        while (lt < textoComTags.size() && textoComTags[lt] != u'<' && textoComTags[lt] != u'\n') ++lt;
        if (lt == textoComTags.size()) {
            pendente += textoComTags.mid(i);
            break;
        }
        pendente += textoComTags.mid(i, lt - i);
        if (textoComTags[lt] == u'\n') {
            // The template's own line feed (data never holds one: escaparDado drops it).
            if (pendente.endsWith(u'\r')) pendente.chop(1);
            fecharTexto();
            out.push_back(FimLinha{});
            i = lt + 1;
        } else if (auto tag = tagEm(textoComTags.mid(lt))) {
            fecharTexto();
            out.push_back(tag->first);
            i = lt + tag->second;
        } else {
            pendente += u'<';
            i = lt + 1;
        }
    }
    fecharTexto();
    return out;
}

bool codigoBarrasValido(TipoBarras tipo, QStringView digitos)
{
    for (const QChar c : digitos) {
        if (c < u'0' || c > u'9') return false;
    }
    switch (tipo) {
    case TipoBarras::Ean13: return digitos.size() == 12;
    case TipoBarras::Intercalado2de5: return !digitos.isEmpty() && digitos.size() % 2 == 0;
    }
    return false;
}

}  // namespace qv::escpos
