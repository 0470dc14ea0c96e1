/*
 * Holds the English and German texts for the frame's commands, the device selection, the online
 * data's recording and replay, the windows dialog, the online text view's menu and the mail tool's
 * messages, and hands them to RegisterStringTable. Each entry pairs a string id with its English
 * and German text. Most ids come from CommandStrings.h; the device kinds' names use bare numbers.
 * An & marks a menu entry's access key, and a tab comes before its shortcut.
 */
#include "CommandStrings.h"
#include "Strings.h"

namespace kv::resources {

namespace {

// The recording filter holds four pairs of a description and its patterns, with each part closed
// by |. The five device kinds' names take the bare ids 491 to 495. The mail tool's exit statuses 1
// to 5 map to IDS_MAIL_EXIT_1 + 0 to + 4, that is 21021 to 21025. Any other status has its own
// text with the status as %1, and IDS_MAIL_CRASHED covers an abnormal end.
const StringEntry CommandStrings[] = {
    // The question keeps its wording, "diconnected" included.
    {IDS_CLOSE_CONNECTED, "You are currently connected.\nAre you sure you want to diconnected now?",
     "Sie sind zur Zeit verbunden.\nMöchten Sie die Verbindung wirklich trennen?"},
    {IDS_RECORDING_FILTER,
     "Online Data (*.lad)|*.lad|Online Data SHORT as ASCII (*.lad)|*.lad|Online Data (*.txt)|*.txt|"
     "Online Data (*.lad;*.txt)|*.lad;*.txt|",
     "Online-Daten (*.lad)|*.lad|Online-Daten SHORT als ASCII (*.lad)|*.lad|Online-Daten (*.txt)|*.txt|"
     "Online-Daten (*.lad;*.txt)|*.lad;*.txt|"},
    {IDS_DEVICE_SELECTION_TITLE, "Device Selection", "Geräteauswahl"},
    {491, "Charger", "Ladegerät"},
    {492, "Balancer", "Balancer"},
    {493, "speed controllers/governors", "Drehzahlsteller/Regler"},
    {494, "Transmitter/Receiver", "Sender/Empfänger"},
    {495, "LiPo receiver batteries MovrakII", "LiPo-Empfängerakkus MovrakII"},
    {IDS_SELECT_DEVICE_PROMPT, "Please select the Device Type:", "Bitte wählen Sie den Gerätetyp:"},
    {IDS_FILE_TOO_LARGE, "The file is too large to open.", "Die Datei ist zu groß zum Öffnen."},
    {IDS_COMMAND_FAILED, "Command failed.", "Befehl fehlgeschlagen."},
    {IDS_READ_ONLINE_TITLE, "Read Online Data from File", "Online-Daten aus Datei lesen"},
    {IDS_READ_ONLINE_CANCEL, "Cancel", "Abbrechen"},
    {IDS_WINDOWS_TITLE, "Windows", "Fenster"},
    {IDS_WINDOWS_ACTIVATE, "&Activate", "&Aktivieren"},
    {IDS_WINDOWS_SAVE, "&Save", "&Speichern"},
    {IDS_WINDOWS_CLOSE, "&Close Window(s)", "Fenster &schließen"},
    {IDS_WINDOWS_MINIMIZE, "&Minimize", "&Minimieren"},
    {IDS_MAIL_FAILED, "The mail program could not be started:\n%1", "Das E-Mail-Programm konnte nicht gestartet werden:\n%1"},
    {IDS_ONLINE_MENU_UNDO, "&Undo\tCtrl+Z", "&Rückgängig\tStrg+Z"},
    {IDS_ONLINE_MENU_CUT, "Cu&t\tCtrl+X", "&Ausschneiden\tStrg+X"},
    {IDS_ONLINE_MENU_COPY, "&Copy\tCtrl+C", "&Kopieren\tStrg+C"},
    {IDS_ONLINE_MENU_PASTE, "&Paste\tCtrl+V", "&Einfügen\tStrg+V"},
    {IDS_ONLINE_MENU_CLEAR, "Clea&r", "Löschen"},
    {IDS_ONLINE_MENU_CLEAR_ALL, "Clear Al&l", "&Alles löschen"},
    {IDS_ONLINE_MENU_FONT, "&Font...", "&Schriftart..."},
    {IDS_ONLINE_PRINT_FAILED, "The text could not be printed.", "Der Text konnte nicht gedruckt werden."},
    {IDS_MAIL_NOT_HANDED_ON, "The mail could not be handed on to a mail program.\n\n%1",
     "Die E-Mail konnte keinem E-Mail-Programm übergeben werden.\n\n%1"},
    // The mail tool's exit statuses, in the words of its manual.
    {IDS_MAIL_EXIT_1, "Error in command line syntax.", "Fehler in der Befehlszeile."},
    {IDS_MAIL_EXIT_1 + 1, "One of the files passed on the command line did not exist.",
     "Eine der übergebenen Dateien existiert nicht."},
    {IDS_MAIL_EXIT_1 + 2, "A required tool could not be found.", "Ein benötigtes Programm wurde nicht gefunden."},
    {IDS_MAIL_EXIT_1 + 3, "The action failed.", "Die Aktion ist fehlgeschlagen."},
    {IDS_MAIL_EXIT_1 + 4, "No permission to read one of the files passed on the command line.",
     "Keine Berechtigung, eine der übergebenen Dateien zu lesen."},
    {IDS_MAIL_EXIT_OTHER, "It ended with the status %1.", "Es endete mit dem Status %1."},
    {IDS_MAIL_CRASHED, "It ended abnormally.", "Es endete nicht regulär."},
    {IDS_RECORDING_WRITE_STOPPED,
     "The recording of the online data has stopped: %1 could not be written (%2).\n"
     "What the device sends from now on is not recorded.",
     "Die Aufzeichnung der Online-Daten wurde beendet: %1 konnte nicht geschrieben werden (%2).\n"
     "Was das Gerät ab jetzt sendet, wird nicht aufgezeichnet."},
    {IDS_RECORDING_FILE_GONE,
     "The recording of the online data has stopped: %1 was removed.\n"
     "What the device sends from now on is not recorded.",
     "Die Aufzeichnung der Online-Daten wurde beendet: %1 wurde entfernt.\n"
     "Was das Gerät ab jetzt sendet, wird nicht aufgezeichnet."},
    {IDS_RECORDING_FILE_REPLACED,
     "The recording of the online data has stopped: %1 was replaced by another file.\n"
     "What the device sends from now on is not recorded.",
     "Die Aufzeichnung der Online-Daten wurde beendet: %1 wurde durch eine andere Datei ersetzt.\n"
     "Was das Gerät ab jetzt sendet, wird nicht aufgezeichnet."},
    // In brackets: a saved terminal replayed passes the note over as a line no
    // device sends, never as a record.
    {IDS_LINE_TOO_LONG, "[A received line longer than 4094 characters before its CR LF was dropped.]",
     "[Eine empfangene Zeile mit mehr als 4094 Zeichen vor ihrem CR LF wurde verworfen.]"},
};

} // namespace

// Passes the whole array in one call, so every entry above is registered here; a new text needs
// only a new entry with its id.
void RegisterCommandStrings()
{
    RegisterStringTable(CommandStrings);
}

} // namespace kv::resources
