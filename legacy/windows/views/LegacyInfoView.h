#pragma once
// The info view of a pack document: its text properties as "name = value"
// lines, kept current as the document changes. The properties are the
// document library's ten ("DocumentClass" ... "FileHandle") and the pack's
// "Pack Data Count" and "Description".
#include "DocView.h"
#include "LegacyPrintable.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace legacy {

class TDrawDocument;
class TInfoView;

enum PropertyFlag : int {
    pfGetText = 1,
    pfGetBinary = 2,
    pfConstant = 4,
    pfSettable = 8,
    pfHidden = 32,
};

// The properties of a document, numbered from 1.
class TPropertySource {
public:
    virtual ~TPropertySource() = default;
    virtual int PropertyCount() const = 0;
    virtual std::string PropertyName(int index) const = 0;
    virtual int PropertyFlags(int index) const = 0;
    // The text of a property (empty when it has none now).
    virtual std::string PropertyText(int index) const = 0;
};

// The properties of a pack document.
class TDocProperties : public TPropertySource {
public:
    explicit TDocProperties(TDrawDocument* document) : m_doc(document) {}
    int PropertyCount() const override { return 12; }
    std::string PropertyName(int index) const override;
    int PropertyFlags(int index) const override;
    std::string PropertyText(int index) const override;

private:
    TDrawDocument* m_doc;
};

class TInfoViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit TInfoViewWidget(TInfoView* view);
    void Detach() { m_view = nullptr; }
    QSize sizeHint() const override { return QSize(520, 320); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    TInfoView* m_view;
};

class TInfoView : public CView, public TPrintable {
public:
    static constexpr const char* StaticName = "Info View";
    struct Entry {
        std::string name;
        int flags = 0;
        bool hasValue = false;
        std::string value;
    };

    explicit TInfoView(TDrawDocument* document = nullptr);
    ~TInfoView() override;

    // Properties from elsewhere than the document (tests).
    void SetPropertySource(std::unique_ptr<TPropertySource> source);
    QWidget* Widget() const { return m_widget; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // "name = value" of each entry with a value, in order.
    std::vector<std::string> Lines() const;
    // The lines as the view shows and prints them.
    QStringList ShownLines() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void BuildTable();
    // True when an entry changed.
    bool RefreshValues();
    void Paint(QPainter& dc);
    int ViewMenuId() const;

    int PaintPage(QPainter& dc, QSize size, int page) override;

private:
    TDrawDocument* GetDrawDocument() const;

    QPointer<TInfoViewWidget> m_widget;
    TDrawDocument* m_document = nullptr;
    std::unique_ptr<TPropertySource> m_source;
    std::vector<Entry> m_entries;
};

} // namespace legacy
