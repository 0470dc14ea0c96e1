#pragma once
// The view of the graph template until the windows library brings the
// diagram: the pack's title and the number of its records.
#include "DocView.h"

#include <QPointer>

class QLabel;

namespace legacy {

class TMinimalPackView : public CView {
public:
    TMinimalPackView();
    ~TMinimalPackView() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnInitialUpdate() override;
    std::string GetText() const;

private:
    QPointer<QLabel> m_label;
};

} // namespace legacy
