#pragma once
// The program's document templates 130 to 144 and the classes each makes.
// The classes of a template kind come from one function each, so the views,
// the online windows and the firmware and parameter editors replace their
// stand-ins in one place.
#include "DocumentFactories.h"

class CTessarinApp;

namespace kv::shell {

// 130-133: pack document, child frame, diagram view.
CDocTemplateClasses PackDocumentClasses();
// 130 again, with the value-list view (not registered; the application keeps it).
CDocTemplateClasses PackListDocumentClasses();
// 134: online-data document, its child frame and its text view.
CDocTemplateClasses OnlineDocumentClasses();

// Creates the templates in their order (130, 130 with the list view, 131,
// 132, 133, 134, 136 to 143, 144), registers all but the list template with
// the application and keeps the list, online and parameter templates in it.
// False when one cannot be created.
bool CreateDocumentTemplates(CTessarinApp& app);

} // namespace kv::shell
