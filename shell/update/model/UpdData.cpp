/*
 * Parses the update service's XML answer into CUpdData records by position. For each known tag in
 * turn, the j-th element of that name anywhere in the document fills record j.
 */
#include "UpdData.h"
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

// Exact, case-sensitive match on the seven tag names; any other name yields null.
QString* CUpdData::Field(const QString& name)
{
    if (name == u"Product")
        return &Product;
    if (name == u"Version")
        return &Version;
    if (name == u"url")
        return &url;
    if (name == u"DateTime")
        return &DateTime;
    if (name == u"Size")
        return &Size;
    if (name == u"Language")
        return &Language;
    if (name == u"SHA256")
        return &SHA256;
    return nullptr;
}

namespace kv::update {

const char* const AnswerTags[7] = {"Product", "Version", "url", "DateTime", "Size", "Language", "SHA256"};

bool ParseAnswer(const QByteArray& answer, std::vector<CUpdData>& records, AnswerError* error)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(answer, &message, &line, &column)) {
        if (error)
            *error = AnswerError{message, line, column};
        return false;
    }
    // A document without a root element counts as read, and the records are left unchanged.
    if (doc.documentElement().isNull())
        return true;
    for (const char* tag : AnswerTags) {
        const QDomNodeList nodes = doc.elementsByTagName(QString::fromLatin1(tag));
        const std::size_t count = std::size_t(nodes.count());
        // The vector only grows. Two Product elements and three Version elements give three
        // records, and the third record has only its Version set.
        if (records.size() < count)
            records.resize(count);
        for (std::size_t j = 0; j < count; ++j) {
            const QDomElement e = nodes.at(int(j)).toElement();
            // The element's name equals the tag searched for, so the field is found for each
            // element.
            if (QString* field = records[j].Field(e.nodeName()))
                *field = e.text();
        }
    }
    return true;
}

} // namespace kv::update
