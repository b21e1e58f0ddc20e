#pragma once
// Printer models by the names of the settings, and the bytes each one is sent.

#include "platform/escpos/tags.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace qv::escpos {

enum class Modelo {
    Texto,     // plain text lines, no commands: "TEXTO"
    Bematech,  // "BEMATECH"
    Epson,     // "EPSON"
    Daruma,    // "DARUMA"
    Elgin,     // "ELGIN" (Vox dialect)
    Diebold,   // "DIEBOLD"
};

// The model a settings name stands for (exact upper-case names); none for any other name.
std::optional<Modelo> modeloPorNome(const QString& nome);

// The bytes of the commands for the model: text in Windows-1252, lines of at most `colunas`
// characters aligned by the printer (plain text: padded with blanks, lines ended by CR LF).
QByteArray codificar(const std::vector<Comando>& comandos, Modelo modelo, int colunas);

// The model's cash drawer pulse (empty for plain text).
QByteArray pulsoGaveta(Modelo modelo);

// The real-time status request sent after a job (DLE EOT 4, the paper roll sensor); the
// printer answers it once it has read what came before. Empty for plain text.
QByteArray pedidoStatus(Modelo modelo);

enum class StatusPapel { Incompleto, Presente, Ausente };
// Reads the answer so far: the last byte of the status form (0xx1xx10) decides; other bytes
// (automatic status the printer may send on its own) are passed over.
StatusPapel lerStatusPapel(QByteArrayView resposta);

}  // namespace qv::escpos
