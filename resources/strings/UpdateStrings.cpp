/*
 * Holds the update wizard's texts in English and German, keyed by the UpdateStringId values, and
 * RegisterUpdateStrings adds them to the shared string table. The ids from 317 to 333 belong to
 * the sheet and its pages. Those from 14001 to 14020 are the reasons a check or a download was
 * refused or stopped. Two insert styles are used: IDS_UPD_SEARCHING and IDS_UPD_FOUND carry a
 * printf-style %s, while the download messages carry numbered inserts %1 and %2, whose meaning the
 * header lists per id.
 */
#include "UpdateStrings.h"
#include "Strings.h"

namespace kv::resources {

namespace {

// Each German text must keep its English text's inserts. A %s form needs its conversions in the
// same order, while %1 and %2 may change places, as in IDS_UPD_OTHER_HOST, because the number, not
// the position, picks the argument. The 1 MiB in IDS_UPD_ANSWER_TOO_LARGE is written into both
// texts rather than passed as an insert, so changing that figure means editing both.
// IDS_UPD_REDIRECTS and IDS_UPD_TIMEOUT instead receive their number through %1.
const StringEntry UpdateStrings[] = {
    {IDS_UPD_CAPTION, "Check for Updates", "Nach Updates suchen"},
    {IDS_UPD_CHECK_TITLE, "Available Software-Updates", "Verfügbare Software-Updates"},
    {IDS_UPD_CHECK_SUBTITLE, "Following updates are available on the internet.",
     "Folgende Updates sind im Internet verfügbar."},
    {IDS_UPD_DOWNLOAD_TITLE, "Download", "Download"},
    {IDS_UPD_DOWNLOAD_SUBTITLE, "Updates downloading.", "Updates werden heruntergeladen."},
    {IDS_UPD_NO_SESSION, "Couldn't create InternetSession-Object!",
     "InternetSession-Objekt konnte nicht erzeugt werden!"},
    {IDS_UPD_SEARCHING, "%s searching for available updates for your application.",
     "%s sucht nach verfügbaren Updates für Ihre Anwendung."},
    {IDS_UPD_NONE, "No updates available.", "Keine Updates verfügbar."},
    {IDS_UPD_FOUND, "%s located new updates for your application.",
     "%s hat neue Updates für Ihre Anwendung gefunden."},
    {IDS_UPD_INSTALL_TITLE, "Installation", "Installation"},
    {IDS_UPD_INSTALL_SUBTITLE, "Updates will installed.", "Updates werden installiert."},

    {IDS_UPD_BAD_SERVICE, "The update service address \"%1\" is not a valid http or https address.",
     "Die Adresse des Update-Dienstes \"%1\" ist keine gültige http- oder https-Adresse."},
    {IDS_UPD_BAD_URL, "The download address \"%1\" is not a valid http or https address.",
     "Die Download-Adresse \"%1\" ist keine gültige http- oder https-Adresse."},
    {IDS_UPD_OTHER_HOST, "The download address \"%1\" does not lie on the update server %2; it was not fetched.",
     "Die Download-Adresse \"%1\" liegt nicht auf dem Update-Server %2; sie wurde nicht abgerufen."},
    {IDS_UPD_DOWNGRADE,
     "The download address \"%1\" would leave the secure (https) connection of the update service; it was not fetched.",
     "Die Download-Adresse \"%1\" würde die sichere (https-)Verbindung des Update-Dienstes verlassen; sie wurde nicht "
     "abgerufen."},
    {IDS_UPD_BAD_NAME, "The download address \"%1\" does not name a usable file; it was not fetched.",
     "Die Download-Adresse \"%1\" nennt keine verwendbare Datei; sie wurde nicht abgerufen."},
    {IDS_UPD_REDIRECT, "The server redirected the transfer to \"%1\", which is not allowed; the transfer was stopped.",
     "Der Server hat die Übertragung nach \"%1\" umgeleitet, was nicht erlaubt ist; die Übertragung wurde "
     "abgebrochen."},
    {IDS_UPD_NO_FOLDER, "The download folder could not be created: %1",
     "Der Download-Ordner konnte nicht angelegt werden: %1"},
    {IDS_UPD_CREATE_FAILED, "The file %1 could not be created: %2", "Die Datei %1 konnte nicht angelegt werden: %2"},
    {IDS_UPD_WRITE_FAILED, "The file %1 could not be written: %2", "Die Datei %1 konnte nicht geschrieben werden: %2"},
    {IDS_UPD_TOO_LARGE, "The file %1 is larger than the update service announced; the download was stopped.",
     "Die Datei %1 ist größer, als der Update-Dienst angekündigt hat; der Download wurde abgebrochen."},
    {IDS_UPD_EMPTY, "The server sent no data for %1.", "Der Server hat für %1 keine Daten gesendet."},
    {IDS_UPD_TRUNCATED, "The transfer of %1 ended before the whole file had arrived.",
     "Die Übertragung von %1 endete, bevor die ganze Datei angekommen war."},
    {IDS_UPD_BLOCKS, "An unknown error occurred while accessing %1.",
     "Beim Zugriff auf %1 ist ein unbekannter Fehler aufgetreten."},
    {IDS_UPD_DIGEST, "The file %1 does not match the checksum the update service gave; it was removed.",
     "Die Datei %1 stimmt nicht mit der Prüfsumme des Update-Dienstes überein; sie wurde entfernt."},
    {IDS_UPD_ANSWER_TOO_LARGE, "The answer of the update service is larger than 1 MiB; the transfer was stopped.",
     "Die Antwort des Update-Dienstes ist größer als 1 MiB; die Übertragung wurde abgebrochen."},
    {IDS_UPD_KEPT,
     "The installer package %1 cannot be installed on this system. It has been kept in the folder %2.",
     "Das Installationspaket %1 kann auf diesem System nicht installiert werden. Es wurde im Ordner %2 "
     "aufbewahrt."},
    {IDS_UPD_PARSE_ERROR, "MSXML Exception occurred", "MSXML Exception occurred"},
    {IDS_UPD_CLOSED, "The update service closed the connection before its answer was complete.",
     "Der Update-Dienst hat die Verbindung geschlossen, bevor seine Antwort vollständig war."},
    {IDS_UPD_REDIRECTS, "The server redirected the transfer more than %1 times; the transfer was stopped.",
     "Der Server hat die Übertragung mehr als %1-mal umgeleitet; die Übertragung wurde abgebrochen."},
    {IDS_UPD_TIMEOUT, "The update service has not answered for %1 seconds; the transfer was stopped.",
     "Der Update-Dienst hat %1 Sekunden lang nicht geantwortet; die Übertragung wurde abgebrochen."},
};

} // namespace

// The table has internal linkage in the unnamed namespace above, so this call is how other files
// get the wizard's texts registered.
void RegisterUpdateStrings()
{
    // No count is passed, so adding an id to UpdateStringId together with an entry above needs no
    // change to this call.
    RegisterStringTable(UpdateStrings);
}

} // namespace kv::resources
