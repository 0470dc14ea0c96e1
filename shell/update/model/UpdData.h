#pragma once
// One product of the update service's answer and the parser of that answer.
#include <QByteArray>
#include <QString>
#include <vector>

class CUpdData {
public:
    QString Product;  // as the service spells it: "Corvane_x64", "vantor-m"
    QString Version;  // available version text
    QString url;      // download address
    QString DateTime; // release date (kept, not shown)
    QString Size;     // decimal count of 1 KiB blocks
    QString Language; // shown in the list
    QString SHA256;   // hexadecimal SHA-256 of the file; empty when the service gives none
    int download = 0; // 1 when marked for download

    // The field of an element name ("Product" ...), null for other names.
    QString* Field(const QString& name);
};

namespace kv::update {

// The answer tags in the order they are read; a record is formed by
// position: the j-th element of each tag belongs to record j.
extern const char* const AnswerTags[7];

// Why an answer could not be read as XML.
struct AnswerError {
    QString message; // the parser's text
    int line = 0;
    int column = 0;
};

// Reads the answer's bytes (their own encoding declaration decides) into
// records: for each tag, every element of that name anywhere in the
// document, its text stored in record j; the array grows to the longest
// list. Returns false with `error` set when the answer is not well-formed
// XML; then no record is added. `records` is not cleared here.
bool ParseAnswer(const QByteArray& answer, std::vector<CUpdData>& records, AnswerError* error = nullptr);

} // namespace kv::update
