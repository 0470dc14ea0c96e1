/*
 * Builds and queries the ribbon's data: elements, panels and categories take their text and key
 * tip from one string split at the first newline, and names are compared with every '&' and
 * anything after a newline dropped. The bar model keeps the active category index on the same
 * category as categories are inserted or removed, and its setters report real changes through the
 * onChanged callback. Command ids and element lookup walk the main category, every panel and the
 * tab elements, recursing into sub-menus.
 */
#include "RibbonModel.h"
#include <algorithm>
#include <cctype>

void SplitKeyTip(const std::string& textWithKeyTip, std::string& text, std::string& keyTip)
{
    // E.g. "&Paste\nv" gives text "&Paste" and tip "v"; without a newline the tip is empty.
    std::size_t nl = textWithKeyTip.find('\n');
    text = textWithKeyTip.substr(0, nl);
    keyTip = nl == std::string::npos ? std::string() : textWithKeyTip.substr(nl + 1);
}

std::string RibbonCompareName(const std::string& text)
{
    // E.g. "Save &As\nx" compares as "Save As"; each '&' is dropped, doubled ones too.
    std::string r;
    for (char c : text) {
        if (c == '\n')
            break;
        if (c != '&')
            r += c;
    }
    return r;
}

CRibbonElement MakeRibbonElement(UINT id, const std::string& textWithKeyTip, RibbonElementKind kind, int image)
{
    CRibbonElement e;
    e.id = id;
    e.kind = kind;
    e.image = image;
    SplitKeyTip(textWithKeyTip, e.text, e.keyTip);
    return e;
}

std::string RibbonKeyTip(const std::string& keyTip, const std::string& text)
{
    // An explicit tip wins; otherwise the first single '&' marks it, and "&&" is skipped as a
    // literal ampersand, e.g. "Copy && &Paste" gives "p".
    std::string tip = keyTip;
    if (tip.empty()) {
        // Stopping at size - 1 ignores a trailing '&' with nothing after it.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&')
                continue;
            if (text[i + 1] != '&') {
                // One character, all the bytes of a UTF-8 sequence.
                std::size_t n = 1;
                // UTF-8 continuation bytes have the form 10xxxxxx, so the tip takes the whole
                // multibyte character.
                while (i + 1 + n < text.size() && (static_cast<unsigned char>(text[i + 1 + n]) & 0xC0) == 0x80)
                    ++n;
                tip = text.substr(i + 1, n);
                break;
            }
            ++i; // "&&" is a plain '&'
        }
    }
    // Only ASCII bytes are lowered; the bytes of multibyte characters stay as they are.
    for (char& c : tip)
        if (static_cast<unsigned char>(c) < 0x80)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return tip;
}

CRibbonElement MakeRibbonSeparator()
{
    CRibbonElement e;
    e.kind = RibbonElementKind::Separator;
    return e;
}

CRibbonPanel& CRibbonCategory::AddPanel(const std::string& textWithKeyTip, int image)
{
    CRibbonPanel p;
    SplitKeyTip(textWithKeyTip, p.name, p.keyTip);
    p.image = image;
    panels.push_back(p);
    return panels.back();
}

const CRibbonPanel* CRibbonCategory::FindPanel(const std::string& panelName) const
{
    for (const CRibbonPanel& p : panels)
        if (RibbonCompareName(p.name) == RibbonCompareName(panelName))
            return &p;
    return nullptr;
}

CRibbonCategory& CRibbonBarModel::AddCategory(const std::string& textWithKeyTip, int smallImages, int largeImages,
                                              int position)
{
    CRibbonCategory c;
    SplitKeyTip(textWithKeyTip, c.name, c.keyTip);
    c.smallImages = smallImages;
    c.largeImages = largeImages;
    // A position that is negative or past the end appends.
    if (position < 0 || position >= int(categories.size())) {
        categories.push_back(c);
        return categories.back();
    }
    // Inserting at or before the active index shifts it up, e.g. active 2 with an insert at 1
    // becomes 3, so the same category stays active; no change is reported.
    if (position <= active_ && !categories.empty())
        ++active_;
    return *categories.insert(categories.begin() + position, c);
}

int CRibbonBarModel::FindCategory(const std::string& name) const
{
    const std::string wanted = RibbonCompareName(name);
    for (std::size_t i = 0; i < categories.size(); ++i)
        if (RibbonCompareName(categories[i].name) == wanted)
            return int(i);
    return -1;
}

const CRibbonCategory* CRibbonBarModel::GetCategory(const std::string& name) const
{
    int i = FindCategory(name);
    return i < 0 ? nullptr : &categories[std::size_t(i)];
}

bool CRibbonBarModel::RemoveCategory(const std::string& name)
{
    int i = FindCategory(name);
    if (i < 0)
        return false;
    categories.erase(categories.begin() + i);
    // Removing a category before the active one, or leaving the index past the end, moves it down;
    // removing the active one otherwise keeps the index, which now names the next category.
    if (active_ > i || active_ >= int(categories.size()))
        active_ = std::max(0, active_ - 1);
    return true;
}

void CRibbonBarModel::SetActiveCategory(int index)
{
    // Out-of-range indices and the current index change nothing and report nothing.
    if (index < 0 || index >= int(categories.size()) || index == active_)
        return;
    active_ = index;
    Changed();
}

void CRibbonBarModel::SetMinimized(bool minimized)
{
    if (minimized_ == minimized)
        return;
    minimized_ = minimized;
    Changed();
}

void CRibbonBarModel::SetHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    Changed();
}

void CRibbonBarModel::RecalcLayout()
{
    // Each call counts one layout and reports a change.
    ++layoutCount_;
    Changed();
}

void CRibbonBarModel::Changed()
{
    if (onChanged)
        onChanged();
}

namespace {

void CollectIds(const CRibbonElement& e, std::vector<UINT>& ids)
{
    // Id 0 is skipped; sub-menu ids follow their element's id, depth-first.
    if (e.id != 0)
        ids.push_back(e.id);
    for (const CRibbonElement& m : e.menu)
        CollectIds(m, ids);
}

const CRibbonElement* FindIn(const CRibbonElement& e, UINT id)
{
    // Separators never match, even when their id equals the one sought.
    if (e.id == id && e.kind != RibbonElementKind::Separator)
        return &e;
    for (const CRibbonElement& m : e.menu)
        if (const CRibbonElement* f = FindIn(m, id))
            return f;
    return nullptr;
}

} // namespace

std::vector<UINT> CRibbonBarModel::CommandIds() const
{
    std::vector<UINT> ids;
    for (const CRibbonElement& e : mainCategory.elements)
        CollectIds(e, ids);
    for (const CRibbonElement& e : mainCategory.bottomButtons)
        CollectIds(e, ids);
    for (const CRibbonCategory& c : categories)
        for (const CRibbonPanel& p : c.panels)
            for (const CRibbonElement& e : p.elements)
                CollectIds(e, ids);
    for (const CRibbonElement& e : tabElements)
        CollectIds(e, ids);
    // Quick access ids are added last; duplicates then drop out, keeping each id's first place.
    ids.insert(ids.end(), quickAccess.begin(), quickAccess.end());
    std::vector<UINT> unique;
    for (UINT id : ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    return unique;
}

const CRibbonElement* CRibbonBarModel::FindElement(UINT id) const
{
    auto search = [id](const std::vector<CRibbonElement>& list) -> const CRibbonElement* {
        for (const CRibbonElement& e : list)
            if (const CRibbonElement* f = FindIn(e, id))
                return f;
        return nullptr;
    };
    // The search runs through the main elements, the bottom buttons, each panel in order and then
    // the tab elements; the first match wins.
    if (const CRibbonElement* f = search(mainCategory.elements))
        return f;
    if (const CRibbonElement* f = search(mainCategory.bottomButtons))
        return f;
    for (const CRibbonCategory& c : categories)
        for (const CRibbonPanel& p : c.panels)
            if (const CRibbonElement* f = search(p.elements))
                return f;
    return search(tabElements);
}
