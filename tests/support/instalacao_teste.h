#pragma once
// A throw-away installation for the utility object: the program in <base>/BIN, "path.ini"
// naming <base> as the base folder, an empty CONFIG.INI and a private registry file in the
// temporary folder; PATH restored and the registry file forgotten at the end.

#include "core/un_funcoes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace qv::test {

class InstalacaoTeste {
public:
    // `subpastaBase`: the base folder below the temporary folder ("/base"); empty: the
    // temporary folder itself. Throws when a file cannot be written.
    explicit InstalacaoTeste(const QString& subpastaBase = {});
    ~InstalacaoTeste();
    InstalacaoTeste(const InstalacaoTeste&) = delete;
    InstalacaoTeste& operator=(const InstalacaoTeste&) = delete;

    // The temporary folder.
    QString pasta() const { return m_pasta.path(); }
    TFuncoes& funcoes() { return *m_funcoes; }
    // Writes a "CONFIG.INI" setting.
    void definir(const QString& secao, const QString& chave, const QString& valor);

private:
    QTemporaryDir m_pasta;
    QByteArray m_path;
    std::optional<TFuncoes> m_funcoes;
};

}  // namespace qv::test
