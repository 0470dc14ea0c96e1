/*
 * Collects the parameter page's texts: the messages about reading from and writing to the
 * controller, the labels and unit texts, the button and group captions, and the edits' tips. Each
 * entry pairs an id with an English text and a German one, or nullptr where only one form is
 * given, as for the unit texts and most tips. The ids are not in ascending order, since entries
 * are grouped by where they appear on the page. RegisterParameterResources registers this table
 * and then the controller pictures in a single call.
 */
#include "ParameterStrings.h"

#include "ControllerPictures.h"
#include "Strings.h"

namespace kv::resources {

namespace {

// Texts with %1, such as 422, take a numbered insert, while the tips 1109 to 1127 are printf
// formats filled with a range's bounds. For example, 1119 with 3.0 and 9.5 reads "Under voltage
// limit of pack voltage (3.0 V ... 9.5 V).". In these formats %% prints one percent sign, so a tip
// that shows a percent writes it doubled, as 1116, 1121 and 1123 do. A German form, where present,
// must keep the same conversions in the same order, since both are filled with the same arguments.
// In 1126 and 1127 the literal is split after each escape because a hex escape would swallow the
// following C as a hex digit.
const StringEntry ParameterStrings[] = {
    {335, "vantor-value, -l, -xl, -xxl Properties", "vantor-value, -l, -xl, -xxl Eigenschaften"},
    {336, "Are you sure to reset the settings of the vantor?",
     "Sollen die Einstellungen des vantor wirklich zurückgesetzt werden?"},
    {404, "Invalid versionsnumber.", "Ungültige Versionsnummer."},
    {405, "Please connect the controller first to the PC and after that to the flight/drive battery.",
     "Bitte den Regler zuerst mit dem PC und danach mit dem Flug-/Fahrakku verbinden."},
    {406, "Write parameter to the controller after any changes by pressing the \"Write\" button.",
     "Nach jeder Änderung die Parameter mit der Schaltfläche \"Schreiben\" zum Regler übertragen."},
    {407, "Please wait until all data are read.", "Bitte warten, bis alle Daten gelesen sind."},
    {408, "Please wait until all data are written.", "Bitte warten, bis alle Daten geschrieben sind."},
    {409, "Error", "Fehler"},
    {413, "This type of controller is not known!", "Dieser Reglertyp ist nicht bekannt!"},
    {414, "Internal Error (Reference voltage)!", "Interner Fehler (Referenzspannung)!"},
    {415, "Data transfer with wrong checksum!", "Datenübertragung mit falscher Prüfsumme!"},
    {416, "Note: All adjustment are only valid when the DIL-switches on the controller are all set to zero = OFF!",
     "Hinweis: Alle Einstellungen gelten nur, wenn alle DIL-Schalter des Reglers auf Null = AUS stehen!"},
    {417, "Configuration completely loaded.", "Konfiguration vollständig geladen."},
    {418, "Received data contains errors. Please start data transfer again!",
     "Die empfangenen Daten sind fehlerhaft. Bitte die Datenübertragung erneut starten!"},
    {419, "Data will write to the controller.", "Die Daten werden zum Regler geschrieben."},
    {420, "Communication error!", "Kommunikationsfehler!"},
    {421, "Are you sure to set the starting power higher than 10%?",
     "Soll die Anlaufleistung wirklich höher als 10% eingestellt werden?"},
    // A write that did not reach the controller: what was not written, then why.
    {422, "The parameters of \"%1\" were not written to the controller.",
     "Die Parameter von \"%1\" wurden nicht zum Regler geschrieben."},
    {423, "The parameters of this page were not written to the controller.",
     "Die Parameter dieser Seite wurden nicht zum Regler geschrieben."},
    {424, "The port is not open.", "Die Schnittstelle ist nicht geöffnet."},
    // The maker's page of parameter files.
    {1075, "http://www.korvath.example/vantor/parameter/", nullptr},

    // Labels of the parameter page.
    {1148, "Full throttle forward:", "Vollgas vorwärts:"},
    {1149, "Idle position near forward run:", "Leerlauf nahe Vorwärtslauf:"},
    {1150, "Idle position near backward run:", "Leerlauf nahe Rückwärtslauf:"},
    {1151, "Full throttle backward or full brake:", "Vollgas rückwärts oder Vollbremse:"},
    {1152, "Timing:", "Timing:"},
    {1153, "Starting power:", "Anlaufleistung:"},
    {1154, "RPM limit (2-poles):", "Drehzahlgrenze (2-polig):"},
    {1155, "Acceleration ramp (smooth start):", "Beschleunigungsrampe (Sanftanlauf):"},
    {1156, "Min pack voltage:", "Min. Akkuspannung:"},
    {1157, "Min. voltage of a single cell (balancing cable connected):",
     "Min. Spannung einer Einzelzelle (Balancerkabel angeschlossen):"},
    {1158, "Automatic brake:", "Automatische Bremse:"},
    {1159, "Brake ramp:", "Bremsrampe:"},
    {1160, "Changeover position:", "Umschaltposition:"},
    {1161, "Time delay before reverse gear:", "Verzögerung vor Rückwärtsgang:"},
    {1162, "Acceleration ramp:", "Beschleunigungsrampe:"},
    {1180, "Configuration:", "Konfiguration:"},
    {1181, "Timebase:", "Zeitbasis:"},
    {1182, "Motor temperature:", "Motortemperatur:"},
    {1183, "Battery temperature:", "Akkutemperatur:"},
    {1186, "Unit:", "Einheit:"},
    {1187, "Type of Pack:", "Akkutyp:"},
    {1189, "Count Cells:", "Zellenzahl:"},
    {1169, "\xC2\xB0", nullptr},
    {1170, "%", nullptr},
    {1171, "U/min", nullptr},
    {1172, "s", nullptr},
    {1174, "V", nullptr},
    {1175, "%", nullptr},
    {1176, "s", nullptr},
    {1177, "%", nullptr},
    {1178, "s", nullptr},
    {1179, "s", nullptr},
    {1184, "\xC2\xB0", nullptr},
    {1185, "\xC2\xB0", nullptr},

    // Check boxes, buttons and group boxes.
    {1107, "Brake", "Bremse"},
    {1108, "Backward", "Rückwärts"},
    {1099, "&Reset", "&Zurücksetzen"},
    {1106, "&Write", "&Schreiben"},
    {1208, "Read", "Lesen"},
    {1209, "Form Reset", "Formular zurücksetzen"},
    {1222, "&PC -> File", "&PC -> Datei"},
    {1223, "&File -> PC", "&Datei -> PC"},
    {1198, "Temperature limits", "Temperaturgrenzen"},
    {1199, "vantor Parameter", "vantor-Parameter"},
    {1200, "Standard -> vantor", "Standard -> vantor"},
    {1201, "PC -> vantor", "PC -> vantor"},
    {1203, "Recording", "Aufzeichnung"},
    {1204, "Brake settings", "Bremseinstellungen"},
    {1205, "Reverse gear", "Rückwärtsgang"},
    {1210, "Direct Parameters", "Direkte Parameter"},
    {1211, "Parameters are instantly valid in the vantor", "Die Parameter gelten sofort im vantor"},
    {1212, "re-fill PC form", "PC-Formular neu füllen"},

    // Tips of the edits: formats the parameter image fills with the ranges.
    {1109, "Stick position full throttle forward (%s).", "Knüppelstellung Vollgas vorwärts (%s)."},
    {1110, "Stick position idle near forward run (%s).", "Knüppelstellung Leerlauf nahe Vorwärtslauf (%s)."},
    {1111, "Stick position idle near backward run (%s).", "Knüppelstellung Leerlauf nahe Rückwärtslauf (%s)."},
    {1112, "Stick position full throttle backward or full brake (%s).",
     "Knüppelstellung Vollgas rückwärts oder Vollbremse (%s)."},
    {1113, "Stick travel forward (%s).", "Knüppelweg vorwärts (%s)."},
    {1114, "Stick travel backward run or proportional brake (%s).",
     "Knüppelweg Rückwärtslauf oder Proportionalbremse (%s)."},
    {1115,
     "Motortiming (%1.1f \xC2\xB0 ... %1.1f \xC2\xB0) - Ask the manufacturer of the motor about the optimum timing "
     "angle.",
     nullptr},
    {1116,
     "Starting power (%1.1f %% ... %1.1f %%) - A low percentage level leads to a smooth start. Increase when the "
     "motor does not start.",
     nullptr},
    {1117,
     "RPM limit - relates on two-pole motors (%1.0f RPM ... %1.0f RPM) - The shaft rotation of the motor can be "
     "calculated by dividing the RPM limit by the half of the number of motor poles.",
     nullptr},
    {1118, "Acceleration ramp (smooth start) (%1.1f s ... %1.1f s) - Duration of the ramp from zero to full throttle.",
     nullptr},
    {1119, "Under voltage limit of pack voltage (%1.1f V ... %1.1f V).", nullptr},
    {1120,
     "Under voltage limit of a single cell (only active when the balancing cable is connected) (%1.1f V ... %1.1f V).",
     nullptr},
    {1121, "Automatic brake (%.2g %% ... %g %%) - Brake strength when throttle stick is in neutral position.",
     nullptr},
    {1122, "Acceleration ramp (%1.2g s ... %1.1f s) - Brake strength when throttle stick is in neutral position.",
     nullptr},
    {1123,
     "Throttle stick position within the brake travel where the controller has to switch from brake to reverse "
     "gear (50 %% ... 100%%) - Relative values related on the stick position between the stick neutral position "
     "(0 %%) and full brake (100 %%).",
     nullptr},
    {1124, "Time delay before switching to reverse (%1.2g s ... %1.0f s).", nullptr},
    {1125,
     "Acceleration ramp (%1.2g s ... %g s) - Duration of the accelleration ramp from standstill to the desired RPM.",
     nullptr},
    {1126, "Over temperature limit of the motor temperature (%1.0f \xC2\xB0" "C ... %1.0f \xC2\xB0" "C).", nullptr},
    {1127, "Over temperature limit of the battery temperature (%1.0f \xC2\xB0" "C ... %1.0f \xC2\xB0" "C).",
     nullptr},
};

} // namespace

// Registers both this table and the controller pictures, so callers need this one function for all
// the parameter page's resources.
void RegisterParameterResources()
{
    // The table is passed whole without a count, so added or removed entries need no change here.
    RegisterStringTable(ParameterStrings);
    // Runs after the strings on every call; what it registers comes from ControllerPictures.h, not
    // from this file.
    RegisterControllerPictures();
}

} // namespace kv::resources
