#pragma once
// The about box and the version block it reads. The block is the program's
// version source: a translation (language in the high half, code page in
// the low half) and texts under "\StringFileInfo\<translation>\<key>".
#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;

namespace legacy {

struct TVersionBlock {
    uint32_t translation = 0;
    std::map<std::string, std::string> values; // by full key path
};
using TVersionReader = std::function<std::optional<TVersionBlock>()>;

class TProjectRCVersion {
public:
    // reader: the block to read; empty reads the running program's.
    explicit TProjectRCVersion(const TVersionReader& reader = {});

    // "\StringFileInfo\%08lx\%s" of the translation and the key.
    static std::string KeyPath(uint32_t translation, const std::string& key);
    // The running program's block, from the build's version source.
    static TVersionBlock ProgramBlock();

    bool GetProductName(std::string& text) const { return Query("ProductName", text); }
    bool GetProductVersion(std::string& text) const { return Query("ProductVersion", text); }
    bool GetCopyright(std::string& text) const { return Query("LegalCopyright", text); }
    bool GetSpecialBuild(std::string& text) const { return Query("SpecialBuild", text); }
    bool HasBlock() const { return m_block.has_value(); }
    // The key paths asked so far, in order.
    const std::vector<std::string>& Queried() const { return m_queried; }

private:
    bool Query(const std::string& key, std::string& text) const;
    std::optional<TVersionBlock> m_block;
    mutable std::vector<std::string> m_queried;
};

class TMirelAboutDlg : public QDialog {
    Q_OBJECT
public:
    // German chooses dialog 22004 (the same layout with German texts).
    TMirelAboutDlg(QWidget* parent, bool german, const TVersionReader& reader = {});
    QLabel* Static(int id) const; // 22001 .. 22003

private:
    QLabel* m_statics[3] = {};
};

} // namespace legacy
