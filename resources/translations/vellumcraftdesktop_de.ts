<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CAbstractCommandSender</name>
    <message>
        <source>Waiting response</source>
        <translation>Warten auf Antwort</translation>
    </message>
</context>
<context>
    <name>CConnectionForm</name>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Internet connection</source>
        <translation>Internetverbindung</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Enter a complete IPv4 address.</source>
        <translation>Geben Sie eine vollständige IPv4-Adresse ein.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Verbindung wird getrennt...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>The registration database cannot be reached.</source>
        <translation>Die Registrierungsdatenbank ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The registration database did not answer the lookup.</source>
        <translation>Die Registrierungsdatenbank hat auf die Suche nicht geantwortet.</translation>
    </message>
    <message>
        <source>The registration database gave an unusable address.</source>
        <translation>Die Registrierungsdatenbank hat eine unbrauchbare Adresse geliefert.</translation>
    </message>
    <message>
        <source>The printer identifier is not registered.</source>
        <translation>Die Druckerkennung ist nicht registriert.</translation>
    </message>
    <message>
        <source>Enter the printer identifier (UID).</source>
        <translation>Geben Sie die Druckerkennung (UID) ein.</translation>
    </message>
    <message>
        <source>Enter the printer password.</source>
        <translation>Geben Sie das Druckerpasswort ein.</translation>
    </message>
    <message>
        <source>The printer identifier is not valid: it is longer than the registration database allows (%1 characters).</source>
        <translation>Die Druckerkennung ist ungültig: Sie ist länger, als die Registrierungsdatenbank zulässt (%1 Zeichen).</translation>
    </message>
    <message>
        <source>The printer identifier is not valid: it holds a character that the registration database does not accept.</source>
        <translation>Die Druckerkennung ist ungültig: Sie enthält ein Zeichen, das die Registrierungsdatenbank nicht annimmt.</translation>
    </message>
    <message>
        <source>The printer identifier is not valid: the registration database does not accept the character &quot;%1&quot; (U+%2).</source>
        <translation>Die Druckerkennung ist ungültig: Die Registrierungsdatenbank nimmt das Zeichen „%1“ (U+%2) nicht an.</translation>
    </message>
</context>
<context>
    <name>CControlForm</name>
    <message>
        <source>Control</source>
        <translation>Steuerung</translation>
    </message>
    <message>
        <source>No printer is connected.</source>
        <translation>Kein Drucker ist verbunden.</translation>
    </message>
    <message>
        <source>The printer did not move the print head.</source>
        <translation>Der Drucker hat den Druckkopf nicht bewegt.</translation>
    </message>
    <message>
        <source>The printer did not take the new speed.</source>
        <translation>Der Drucker hat die neue Geschwindigkeit nicht übernommen.</translation>
    </message>
    <message>
        <source>The printer has not answered yet: it may still carry the command out.</source>
        <translation>Der Drucker hat noch nicht geantwortet: Er führt den Befehl möglicherweise noch aus.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>CGCode</name>
    <message>
        <source>Rendering layers (please wait)...</source>
        <translation>Schichten werden dargestellt (bitte warten)...</translation>
    </message>
    <message>
        <source>Could not allocate memory to read the G-code file.</source>
        <translation>Für das Lesen der G-Code-Datei konnte kein Speicher reserviert werden.</translation>
    </message>
    <message>
        <source>The G-code file has more layers than the preview can show.</source>
        <translation>Die G-Code-Datei hat mehr Schichten, als die Vorschau anzeigen kann.</translation>
    </message>
    <message>
        <source>Rendering layers...</source>
        <translation>Schichten werden dargestellt...</translation>
    </message>
</context>
<context>
    <name>CKeptFile</name>
    <message>
        <source>An empty file %1 stays on the printer.</source>
        <translation>Eine leere Datei %1 bleibt auf dem Drucker.</translation>
    </message>
    <message>
        <source>A partial file %1 stays on the printer: %2 of its %3 bytes.</source>
        <translation>Eine unvollständige Datei %1 bleibt auf dem Drucker: %2 ihrer %3 Bytes.</translation>
    </message>
    <message>
        <source>An empty file %1 may stay on the printer.</source>
        <translation>Eine leere Datei %1 bleibt möglicherweise auf dem Drucker.</translation>
    </message>
    <message>
        <source>A partial file %1 may stay on the printer: how many of its %2 bytes arrived cannot be known.</source>
        <translation>Eine unvollständige Datei %1 bleibt möglicherweise auf dem Drucker: Wie viele ihrer %2 Bytes angekommen sind, lässt sich nicht feststellen.</translation>
    </message>
</context>
<context>
    <name>CLayerMesh</name>
    <message>
        <source>Could not allocate memory to draw the parts in this mode.</source>
        <translation>Für das Zeichnen der Teile in dieser Ansicht konnte kein Speicher reserviert werden.</translation>
    </message>
</context>
<context>
    <name>CMultiplyForm</name>
    <message>
        <source>Multiply</source>
        <translation>Vervielfältigen</translation>
    </message>
</context>
<context>
    <name>CNetCommandSender</name>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Unable to send the request</source>
        <translation>Die Anfrage kann nicht gesendet werden</translation>
    </message>
</context>
<context>
    <name>CNetSendFileForm</name>
    <message>
        <source>The printer address is not valid: nothing can be sent.</source>
        <translation>Die Druckeradresse ist ungültig: Es kann nichts gesendet werden.</translation>
    </message>
</context>
<context>
    <name>CPluginsForm</name>
    <message>
        <source>Plugins</source>
        <translation>Plug-ins</translation>
    </message>
    <message>
        <source>Plugins Location</source>
        <translation>Speicherort der Plug-ins</translation>
    </message>
    <message>
        <source>Warning: no plugin selected</source>
        <translation>Warnung: kein Plug-in ausgewählt</translation>
    </message>
    <message>
        <source>You need to select a plugin before you can add anything.</source>
        <translation>Wählen Sie ein Plug-in aus, bevor Sie etwas hinzufügen.</translation>
    </message>
</context>
<context>
    <name>CPrinterController</name>
    <message>
        <source>Disconnected: the printer is connected by cable</source>
        <translation>Getrennt: Der Drucker ist per Kabel verbunden</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Disconnected: the printer is connected over the network</source>
        <translation>Getrennt: Der Drucker ist über das Netzwerk verbunden</translation>
    </message>
    <message>
        <source>Disconnected: no printer answers on %1</source>
        <translation>Getrennt: Kein Drucker antwortet an %1</translation>
    </message>
    <message>
        <source>Connected to: %1</source>
        <translation>Verbunden mit: %1</translation>
    </message>
    <message>
        <source>The printer is no longer connected: printing was not started.</source>
        <translation>Der Drucker ist nicht mehr verbunden: Der Druck wurde nicht gestartet.</translation>
    </message>
    <message>
        <source>Printing started.</source>
        <translation>Druck gestartet.</translation>
    </message>
    <message>
        <source>The printer refused to start printing.</source>
        <translation>Der Drucker hat den Druckstart abgelehnt.</translation>
    </message>
    <message>
        <source>Disconnected: Failed to autodetect serial port</source>
        <translation>Getrennt: Die serielle Schnittstelle wurde nicht automatisch erkannt</translation>
    </message>
    <message>
        <source>No printer is connected: connect to the printer again, then send the file.</source>
        <translation>Kein Drucker ist verbunden: Verbinden Sie den Drucker erneut und senden Sie dann die Datei.</translation>
    </message>
    <message>
        <source>Disconnected: the printer at %1 refused the password.</source>
        <translation>Getrennt: Der Drucker unter %1 hat das Passwort abgelehnt.</translation>
    </message>
    <message>
        <source>Disconnected: no printer answers at %1.</source>
        <translation>Getrennt: Unter %1 antwortet kein Drucker.</translation>
    </message>
    <message>
        <source>Disconnected: the link to the printer at %1 was lost.</source>
        <translation>Getrennt: Die Verbindung zum Drucker unter %1 ist verloren gegangen.</translation>
    </message>
    <message>
        <source>The printer has not answered the print request yet: it may still start printing.</source>
        <translation>Der Drucker hat auf den Druckauftrag noch nicht geantwortet: Er beginnt möglicherweise noch zu drucken.</translation>
    </message>
    <message>
        <source>Disconnected: the serial line to the printer on %1 was lost.</source>
        <translation>Getrennt: Die serielle Verbindung zum Drucker an %1 ist verloren gegangen.</translation>
    </message>
</context>
<context>
    <name>CProjectFile</name>
    <message>
        <source>There is no model on the platform to save.</source>
        <translation>Auf dem Druckbett liegt kein Modell, das gespeichert werden kann.</translation>
    </message>
    <message>
        <source>The project file name %1 does not end with &quot;%2&quot;.</source>
        <translation>Der Name der Projektdatei %1 endet nicht auf „%2“.</translation>
    </message>
    <message>
        <source>The project needs a name before &quot;%1&quot;.</source>
        <translation>Das Projekt braucht vor „%1“ einen Namen.</translation>
    </message>
    <message>
        <source>A project file name cannot hold a line break.</source>
        <translation>Ein Projektdateiname darf keinen Zeilenumbruch enthalten.</translation>
    </message>
    <message>
        <source>Cannot write the project file %1: %2</source>
        <translation>Die Projektdatei %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The project folder %1 cannot be created.</source>
        <translation>Der Projektordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The support file %1 cannot be written.</source>
        <translation>Die Datei der Stützstrukturen %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The model %1 cannot be written.</source>
        <translation>Das Modell %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The profile %1 cannot be written.</source>
        <translation>Das Profil %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Cannot open the project file %1: %2</source>
        <translation>Die Projektdatei %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>These models of the project were not found and are left out:
%1</source>
        <translation>Diese Modelle des Projekts wurden nicht gefunden und werden ausgelassen:
%1</translation>
    </message>
    <message>
        <source>The profile of the project was not found: %1
The current profile stays.</source>
        <translation>Das Profil des Projekts wurde nicht gefunden: %1
Das aktuelle Profil bleibt erhalten.</translation>
    </message>
    <message>
        <source>Unable to save the Vellumcraft Desktop project file.</source>
        <translation>Die Vellumcraft-Desktop-Projektdatei kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>%1 is not a Vellumcraft Desktop project file.</source>
        <translation>%1 ist keine Vellumcraft-Desktop-Projektdatei.</translation>
    </message>
</context>
<context>
    <name>CSendFileForm</name>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source> b/s</source>
        <translation> B/s</translation>
    </message>
    <message>
        <source> Kb/s</source>
        <translation> KB/s</translation>
    </message>
    <message>
        <source> Mb/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>...closing...</source>
        <translation>...wird geschlossen...</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Paused: press Resume to go on.</source>
        <translation>Angehalten: Drücken Sie „Fortsetzen“, um weiterzumachen.</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>All data is on its way: waiting for the printer to confirm the end of the upload...</source>
        <translation>Alle Daten sind unterwegs: Warten, bis der Drucker das Ende der Übertragung bestätigt...</translation>
    </message>
</context>
<context>
    <name>CSendFileMainForm</name>
    <message>
        <source>G-Code File:</source>
        <translation>G-Code-Datei:</translation>
    </message>
    <message>
        <source>Firmware File:</source>
        <translation>Firmware-Datei:</translation>
    </message>
    <message>
        <source>There is no G-code of the current parts to send.</source>
        <translation>Es gibt keinen G-Code der aktuellen Teile zum Senden.</translation>
    </message>
    <message>
        <source>Choose a file to send.</source>
        <translation>Wählen Sie eine Datei zum Senden.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 existiert nicht.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read.</source>
        <translation>Der Ordner %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 is not a file that can be sent.</source>
        <translation>%1 ist keine Datei, die gesendet werden kann.</translation>
    </message>
    <message>
        <source>The file %1 cannot be read: %2.</source>
        <translation>Die Datei %1 kann nicht gelesen werden: %2.</translation>
    </message>
</context>
<context>
    <name>CSendThread</name>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>Connection lost.</source>
        <translation>Verbindung verloren.</translation>
    </message>
    <message>
        <source>The printer does not take the data (write timed out).</source>
        <translation>Der Drucker nimmt die Daten nicht an (Zeitüberschreitung beim Schreiben).</translation>
    </message>
    <message>
        <source>Wait for acceptance...</source>
        <translation>Warten auf Annahme...</translation>
    </message>
    <message>
        <source>The printer sent data that is not a transfer frame.</source>
        <translation>Der Drucker hat Daten gesendet, die kein Übertragungsrahmen sind.</translation>
    </message>
    <message>
        <source>Cannot read %1: the upload is cancelled.</source>
        <translation>%1 kann nicht gelesen werden: Die Übertragung wird abgebrochen.</translation>
    </message>
    <message>
        <source>Sending data... %1%</source>
        <translation>Daten werden gesendet... %1%</translation>
    </message>
    <message>
        <source>The printer did not confirm the end of the upload.</source>
        <translation>Der Drucker hat das Ende der Übertragung nicht bestätigt.</translation>
    </message>
    <message>
        <source>The printer dropped the connection before it had read the whole upload.</source>
        <translation>Der Drucker hat die Verbindung getrennt, bevor er die ganze Übertragung gelesen hatte.</translation>
    </message>
    <message>
        <source>Refused.</source>
        <translation>Abgelehnt.</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>The printer closed the connection before the file was complete.</source>
        <translation>Der Drucker hat die Verbindung geschlossen, bevor die Datei vollständig war.</translation>
    </message>
    <message>
        <source>The printer closed the connection before the upload was complete.</source>
        <translation>Der Drucker hat die Verbindung geschlossen, bevor die Übertragung vollständig war.</translation>
    </message>
    <message>
        <source>The printer at %1 does not accept uploads on port %2.</source>
        <translation>Der Drucker unter %1 nimmt auf Port %2 keine Übertragungen an.</translation>
    </message>
    <message>
        <source>The printer address %1 cannot be found.</source>
        <translation>Die Druckeradresse %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The printer at %1 does not answer.</source>
        <translation>Der Drucker unter %1 antwortet nicht.</translation>
    </message>
    <message>
        <source>The connection to the printer failed: %1</source>
        <translation>Die Verbindung zum Drucker ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>The printer closed the connection before it had read the whole upload.</source>
        <translation>Der Drucker hat die Verbindung geschlossen, bevor er die ganze Übertragung gelesen hatte.</translation>
    </message>
    <message>
        <source>The printer cancelled the upload.</source>
        <translation>Der Drucker hat die Übertragung abgebrochen.</translation>
    </message>
</context>
<context>
    <name>CSettingsForm</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>CSettingsForm2</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Direkt</translation>
    </message>
    <message>
        <source>Printing sheet</source>
        <translation>Druckplatte</translation>
    </message>
    <message>
        <source>Custom settings</source>
        <translation>Eigene Einstellungen</translation>
    </message>
    <message>
        <source>Normal settings</source>
        <translation>Normale Einstellungen</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
</context>
<context>
    <name>CSlicer</name>
    <message>
        <source>Slicing failed: the file %1 could not be written</source>
        <translation>Slicen fehlgeschlagen: Die Datei %1 konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Slicing failed: the slicing engine %1 could not be started</source>
        <translation>Slicen fehlgeschlagen: Der Slicer %1 konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Slicing failed (%1)</source>
        <translation>Slicen fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>Printing time: %1 	 Filament Info: %2</source>
        <translation>Druckzeit: %1 	 Filament: %2</translation>
    </message>
    <message>
        <source>Done (100)</source>
        <translation>Fertig (100)</translation>
    </message>
    <message>
        <source>Done (%1)</source>
        <translation>Fertig (%1)</translation>
    </message>
    <message>
        <source>Nothing to print: no model lies wholly on the platform (%1 partly off it).</source>
        <translation>Nichts zu drucken: kein Modell liegt ganz auf der Druckplatte (%1 teilweise daneben).</translation>
    </message>
    <message>
        <source>Nothing to print</source>
        <translation>Nichts zu drucken</translation>
    </message>
    <message>
        <source>unnamed model</source>
        <translation>unbenanntes Modell</translation>
    </message>
    <message>
        <source>%1 ×%2</source>
        <translation>%1 ×%2</translation>
    </message>
    <message>
        <source>Not printed, partly off the platform: %1</source>
        <translation>Nicht gedruckt, teilweise neben der Druckplatte: %1</translation>
    </message>
    <message>
        <source>Nothing to print: no model fits the machine.</source>
        <translation>Nichts zu drucken: kein Modell passt in die Maschine.</translation>
    </message>
    <message>
        <source>Not printed, taller than the machine&apos;s height of %1 mm: %2</source>
        <translation>Nicht gedruckt, höher als die Maschinenhöhe von %1 mm: %2</translation>
    </message>
    <message>
        <source>Slicing failed: the slicing engine crashed</source>
        <translation>Slicen fehlgeschlagen: Der Slicer ist abgestürzt</translation>
    </message>
    <message>
        <source>Slicing failed: the slicing engine ended with exit status %1</source>
        <translation>Slicen fehlgeschlagen: Der Slicer endete mit dem Exit-Status %1</translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n Stunde</numerusform>
            <numerusform>%n Stunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 meter(s)</source>
        <translation>
            <numerusform>%1 Meter</numerusform>
            <numerusform>%1 Meter</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 gram(s)</source>
        <translation>
            <numerusform>%1 Gramm</numerusform>
            <numerusform>%1 Gramm</numerusform>
        </translation>
    </message>
    <message>
        <source>extruder 1: %1, extruder 2: %2</source>
        <translation>Extruder 1: %1, Extruder 2: %2</translation>
    </message>
</context>
<context>
    <name>CSplitThread</name>
    <message>
        <source>Not enough memory to split the model into parts.</source>
        <translation>Nicht genug Speicher, um das Modell in Teile zu zerlegen.</translation>
    </message>
    <message>
        <source>Splitting model into parts (step 1)</source>
        <translation>Modell wird in Teile zerlegt (Schritt 1)</translation>
    </message>
    <message>
        <source>Splitting model into parts (step 2)</source>
        <translation>Modell wird in Teile zerlegt (Schritt 2)</translation>
    </message>
    <message>
        <source>The split of the model into parts has been done
%1 parts have been found.</source>
        <translation>Das Modell wurde in Teile zerlegt
Es wurden %1 Teile gefunden.</translation>
    </message>
</context>
<context>
    <name>CStartEndGCodeForm</name>
    <message>
        <source>Start/End G-Code</source>
        <translation>Start-/End-G-Code</translation>
    </message>
    <message>
        <source>Start G-code</source>
        <translation>Start-G-Code</translation>
    </message>
    <message>
        <source>End G-code</source>
        <translation>End-G-Code</translation>
    </message>
</context>
<context>
    <name>CSupportForm</name>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
</context>
<context>
    <name>CUsbCommandSender</name>
    <message>
        <source>Wrong response</source>
        <translation>Falsche Antwort</translation>
    </message>
    <message>
        <source>Wrong command</source>
        <translation>Falscher Befehl</translation>
    </message>
    <message>
        <source>Unable to parse the response</source>
        <translation>Die Antwort kann nicht ausgewertet werden</translation>
    </message>
</context>
<context>
    <name>CUsbSendFileForm</name>
    <message>
        <source>No serial link.</source>
        <translation>Keine serielle Verbindung.</translation>
    </message>
</context>
<context>
    <name>CUsbSendThread</name>
    <message>
        <source>Error: port not open</source>
        <translation>Fehler: Schnittstelle nicht geöffnet</translation>
    </message>
    <message>
        <source>ERROR:Wait write request timeout %1</source>
        <translation>FEHLER: Zeitüberschreitung beim Warten auf die Schreibanfrage %1</translation>
    </message>
    <message>
        <source>ERROR:Wait read response timeout %1</source>
        <translation>FEHLER: Zeitüberschreitung beim Warten auf die Antwort %1</translation>
    </message>
    <message>
        <source>ERROR:Serial line lost %1</source>
        <translation>FEHLER: Serielle Verbindung verloren %1</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The printer refused the file.</source>
        <translation>Der Drucker hat die Datei abgelehnt.</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The printer did not take a line after %1 tries.</source>
        <translation>Der Drucker hat eine Zeile nach %1 Versuchen nicht angenommen.</translation>
    </message>
    <message>
        <source>The printer cancelled the upload.</source>
        <translation>Der Drucker hat die Übertragung abgebrochen.</translation>
    </message>
    <message>
        <source>Unexpected answer from the printer.</source>
        <translation>Unerwartete Antwort des Druckers.</translation>
    </message>
    <message>
        <source>The printer did not confirm the end of the file.</source>
        <translation>Der Drucker hat das Dateiende nicht bestätigt.</translation>
    </message>
    <message>
        <source>Failed to connect.</source>
        <translation>Verbindung fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>CVideoPlayerLauncher</name>
    <message>
        <source>The camera stream is already open in the video player.</source>
        <translation>Der Kamerastream ist im Videoplayer bereits geöffnet.</translation>
    </message>
    <message>
        <source>The printer address &quot;%1&quot; is neither an IPv4 address nor a host name.</source>
        <translation>Die Druckeradresse „%1“ ist weder eine IPv4-Adresse noch ein Hostname.</translation>
    </message>
    <message>
        <source>The camera port %1 is not between 1 and 65535.</source>
        <translation>Der Kameraport %1 liegt nicht zwischen 1 und 65535.</translation>
    </message>
    <message>
        <source>The video player &quot;%1&quot; was found neither in %2 nor on the PATH.
Install FFmpeg to watch the camera stream.</source>
        <translation>Der Videoplayer „%1“ wurde weder in %2 noch im PATH gefunden.
Installieren Sie FFmpeg, um den Kamerastream anzusehen.</translation>
    </message>
    <message>
        <source>The video player %1 could not be started: %2</source>
        <translation>Der Videoplayer %1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>The camera stream %1 could not be opened: %2</source>
        <translation>Der Kamerastream %1 konnte nicht geöffnet werden: %2</translation>
    </message>
</context>
<context>
    <name>CVideoViewerForm</name>
    <message>
        <source>Video device not found.</source>
        <translation>Videogerät nicht gefunden.</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>The address answered, but not with a camera stream.</source>
        <translation>Die Adresse hat geantwortet, aber nicht mit einem Kamerastream.</translation>
    </message>
    <message>
        <source>The camera stream ended.</source>
        <translation>Der Kamerastream wurde beendet.</translation>
    </message>
    <message>
        <source>The camera stopped sending pictures.</source>
        <translation>Die Kamera sendet keine Bilder mehr.</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be read; they are skipped.</source>
        <translation>Die Kamera sendet Bilder, die sich nicht lesen lassen; sie werden übersprungen.</translation>
    </message>
    <message>
        <source>The camera stream carries a picture larger than %1 MB; the stream was dropped.</source>
        <translation>Der Kamerastream enthält ein Bild größer als %1 MB; der Stream wurde verworfen.</translation>
    </message>
    <message>
        <source>The camera stream is damaged; it was dropped.</source>
        <translation>Der Kamerastream ist beschädigt; er wurde verworfen.</translation>
    </message>
    <message>
        <source>Trying again every %1 seconds.</source>
        <translation>Neuer Versuch alle %1 Sekunden.</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Save Current Settings</source>
        <translation>Aktuelle Einstellungen speichern</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>ExpertConfig</name>
    <message>
        <source>Expert config</source>
        <translation>Experteneinstellungen</translation>
    </message>
    <message>
        <source>Dual extrusion</source>
        <translation>Doppelextrusion</translation>
    </message>
    <message>
        <source>Wipe &amp; prime tower volume per layer (mm3)</source>
        <translation>Volumen des Reinigungsturms pro Schicht (mm3)</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Rückzug</translation>
    </message>
    <message>
        <source>Minimum travel (mm)</source>
        <translation>Minimaler Verfahrweg (mm)</translation>
    </message>
    <message>
        <source>Enable combing</source>
        <translation>Combing aktivieren</translation>
    </message>
    <message>
        <source>Minimum extrusion before retracting (mm)</source>
        <translation>Minimale Extrusion vor dem Rückzug (mm)</translation>
    </message>
    <message>
        <source>Z hop when retracting (mm)</source>
        <translation>Z-Sprung beim Rückzug (mm)</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>Skirt</translation>
    </message>
    <message>
        <source>Line count</source>
        <translation>Anzahl der Linien</translation>
    </message>
    <message>
        <source>Start distance (mm)</source>
        <translation>Startabstand (mm)</translation>
    </message>
    <message>
        <source>Minimal length (mm)</source>
        <translation>Minimale Länge (mm)</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Kühlung</translation>
    </message>
    <message>
        <source>Fan on layer number</source>
        <translation>Lüfter ab Schicht</translation>
    </message>
    <message>
        <source>Fan speed min (%)</source>
        <translation>Minimale Lüftergeschwindigkeit (%)</translation>
    </message>
    <message>
        <source>Fan speed max (%)</source>
        <translation>Maximale Lüftergeschwindigkeit (%)</translation>
    </message>
    <message>
        <source>Minimum speed (mm/s)</source>
        <translation>Minimale Geschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>Fan full on at height (mm)</source>
        <translation>Lüfter voll ab Höhe (mm)</translation>
    </message>
    <message>
        <source>Cool head lift</source>
        <translation>Kopf zum Kühlen anheben</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Füllung</translation>
    </message>
    <message>
        <source>Solid infill top</source>
        <translation>Volle Füllung oben</translation>
    </message>
    <message>
        <source>Solid infill bottom</source>
        <translation>Volle Füllung unten</translation>
    </message>
    <message>
        <source>Infill overlap (%)</source>
        <translation>Überlappung der Füllung (%)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>Filament</translation>
    </message>
    <message>
        <source>Flow (%)</source>
        <translation>Fluss (%)</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
    <message>
        <source>Structure type</source>
        <translation>Strukturtyp</translation>
    </message>
    <message>
        <source>Overhang angle for support (deg)</source>
        <translation>Überhangwinkel für Stützstrukturen (Grad)</translation>
    </message>
    <message>
        <source>Fill amount (%)</source>
        <translation>Füllmenge (%)</translation>
    </message>
    <message>
        <source>Distance x/y (mm)</source>
        <translation>Abstand x/y (mm)</translation>
    </message>
    <message>
        <source>Distance z (mm)</source>
        <translation>Abstand z (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>Brim line amount</source>
        <translation>Anzahl der Randlinien</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Floß</translation>
    </message>
    <message>
        <source>Extra margin (mm)</source>
        <translation>Zusätzlicher Rand (mm)</translation>
    </message>
    <message>
        <source>Line spacing (mm)</source>
        <translation>Linienabstand (mm)</translation>
    </message>
    <message>
        <source>Base thickness (mm)</source>
        <translation>Dicke der Basis (mm)</translation>
    </message>
    <message>
        <source>Base line width (mm)</source>
        <translation>Linienbreite der Basis (mm)</translation>
    </message>
    <message>
        <source>Interface thickness (mm)</source>
        <translation>Dicke der Zwischenschicht (mm)</translation>
    </message>
    <message>
        <source>Airgap</source>
        <translation>Luftspalt</translation>
    </message>
    <message>
        <source>First layer airgap</source>
        <translation>Luftspalt der ersten Schicht</translation>
    </message>
    <message>
        <source>Surface layers</source>
        <translation>Oberflächenschichten</translation>
    </message>
    <message>
        <source>Surface layer thickness (mm)</source>
        <translation>Dicke der Oberflächenschichten (mm)</translation>
    </message>
    <message>
        <source>Surface layer width  (mm)</source>
        <translation>Breite der Oberflächenschichten (mm)</translation>
    </message>
    <message>
        <source>Fix horrible</source>
        <translation>Reparaturen</translation>
    </message>
    <message>
        <source>Combine everything (Type-A)</source>
        <translation>Alles verbinden (Typ A)</translation>
    </message>
    <message>
        <source>Combine everything (Type-B)</source>
        <translation>Alles verbinden (Typ B)</translation>
    </message>
    <message>
        <source>Keep open faces</source>
        <translation>Offene Flächen behalten</translation>
    </message>
    <message>
        <source>Extensive stitching</source>
        <translation>Umfassendes Zusammenfügen</translation>
    </message>
    <message>
        <source>Black Magick</source>
        <translation>Schwarze Magie</translation>
    </message>
    <message>
        <source>Spiralize the outer contour</source>
        <translation>Außenkontur als Spirale drucken</translation>
    </message>
    <message>
        <source>Only follow mesh surface</source>
        <translation>Nur der Netzoberfläche folgen</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>Durchmesser (mm)</translation>
    </message>
    <message>
        <source>Diameter2 (mm)</source>
        <translation>Durchmesser 2 (mm)</translation>
    </message>
    <message>
        <source>Diameter3 (mm)</source>
        <translation>Durchmesser 3 (mm)</translation>
    </message>
    <message>
        <source>Diameter4 (mm)</source>
        <translation>Durchmesser 4 (mm)</translation>
    </message>
    <message>
        <source>Interface line width (mm)</source>
        <translation>Linienbreite der Zwischenschicht (mm)</translation>
    </message>
</context>
<context>
    <name>GLWidget</name>
    <message>
        <source>OpenGL features missing</source>
        <translation>OpenGL-Funktionen fehlen</translation>
    </message>
    <message>
        <source>Failed to resolve OpenGL functions required to run this app.
The program will now exit.</source>
        <translation>Die für dieses Programm nötigen OpenGL-Funktionen konnten nicht geladen werden.
Das Programm wird jetzt beendet.</translation>
    </message>
    <message>
        <source>Loading toolpath for visualization...</source>
        <translation>Werkzeugpfade werden für die Anzeige geladen...</translation>
    </message>
    <message>
        <source>Splitting the model into parts...</source>
        <translation>Modell wird in Teile zerlegt...</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Command List</source>
        <translation>Befehlsliste</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Recent models</source>
        <translation>Zuletzt geöffnete Modelle</translation>
    </message>
    <message>
        <source>Recent projects</source>
        <translation>Zuletzt geöffnete Projekte</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>Experte</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Save G-Code...</source>
        <translation>G-Code speichern...</translation>
    </message>
    <message>
        <source>Show slice engine log...</source>
        <translation>Slicer-Protokoll anzeigen...</translation>
    </message>
    <message>
        <source>Open profile...</source>
        <translation>Profil öffnen...</translation>
    </message>
    <message>
        <source>Load profile from G-Code...</source>
        <translation>Profil aus G-Code laden...</translation>
    </message>
    <message>
        <source>Save profile...</source>
        <translation>Profil speichern...</translation>
    </message>
    <message>
        <source>Reset profile to default</source>
        <translation>Profil auf Standard zurücksetzen</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Voreinstellungen...</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Optionen...</translation>
    </message>
    <message>
        <source>Save current settings...</source>
        <translation>Aktuelle Einstellungen speichern...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Wifi...</source>
        <translation>WLAN...</translation>
    </message>
    <message>
        <source>Cable...</source>
        <translation>Kabel...</translation>
    </message>
    <message>
        <source>Open expert settings...</source>
        <translation>Experteneinstellungen öffnen...</translation>
    </message>
    <message>
        <source>Install default firmware</source>
        <translation>Standard-Firmware installieren</translation>
    </message>
    <message>
        <source>Install custom firmware</source>
        <translation>Eigene Firmware installieren</translation>
    </message>
    <message>
        <source>Run first run wizard</source>
        <translation>Einrichtungsassistenten starten</translation>
    </message>
    <message>
        <source>Online Documentation</source>
        <translation>Online-Dokumentation</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>About Vellumcraft Desktop</source>
        <translation>Über Vellumcraft Desktop</translation>
    </message>
    <message>
        <source>Run Bed Leveling Wizard</source>
        <translation>Assistenten zum Nivellieren des Druckbetts starten</translation>
    </message>
    <message>
        <source>Send G-Code...</source>
        <translation>G-Code senden...</translation>
    </message>
    <message>
        <source>Load model file...</source>
        <translation>Modelldatei laden...</translation>
    </message>
    <message>
        <source>Load model file</source>
        <translation>Modelldatei laden</translation>
    </message>
    <message>
        <source>Save model</source>
        <translation>Modell speichern</translation>
    </message>
    <message>
        <source>Save model file</source>
        <translation>Modelldatei speichern</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>Neues Projekt</translation>
    </message>
    <message>
        <source>Delete predefined settings...</source>
        <translation>Vordefinierte Einstellungen löschen...</translation>
    </message>
    <message>
        <source>Delete predefined settings</source>
        <translation>Vordefinierte Einstellungen löschen</translation>
    </message>
    <message>
        <source>Video...</source>
        <translation>Video...</translation>
    </message>
    <message>
        <source>Show video stream</source>
        <translation>Videostream anzeigen</translation>
    </message>
    <message>
        <source>Save project</source>
        <translation>Projekt speichern</translation>
    </message>
    <message>
        <source>Open project...</source>
        <translation>Projekt öffnen...</translation>
    </message>
    <message>
        <source>Save project as...</source>
        <translation>Projekt speichern unter...</translation>
    </message>
    <message>
        <source>www</source>
        <translation>www</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Printer control...</source>
        <translation>Druckersteuerung...</translation>
    </message>
    <message>
        <source>Show or hide the printer control panel</source>
        <translation>Druckersteuerung ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Plug-ins...</source>
        <translation>Plug-ins...</translation>
    </message>
    <message>
        <source>Show or hide the plug-ins panel</source>
        <translation>Plug-in-Bereich ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Failed to open %1
%2</source>
        <translation>%1 konnte nicht geöffnet werden
%2</translation>
    </message>
    <message>
        <source>Error writing to %1
%2</source>
        <translation>Fehler beim Schreiben in %1
%2</translation>
    </message>
    <message>
        <source>Error reading %1</source>
        <translation>Fehler beim Lesen von %1</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>Open a file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>A model is still loading; try again when it is done.</source>
        <translation>Ein Modell wird noch geladen; versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>Model loaded</source>
        <translation>Modell geladen</translation>
    </message>
    <message>
        <source>Model: %1 saved</source>
        <translation>Modell: %1 gespeichert</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>This operation will clear the platform.
Do you want to continue?</source>
        <translation>Dieser Vorgang leert das Druckbett.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>*.vcpro</source>
        <translation>*.vcpro</translation>
    </message>
    <message>
        <source>Profile: %1 loaded</source>
        <translation>Profil: %1 geladen</translation>
    </message>
    <message>
        <source>The model %1 could not be read.</source>
        <translation>Das Modell %1 konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Model: %1 loaded</source>
        <translation>Modell: %1 geladen</translation>
    </message>
    <message>
        <source>Project: %1 loaded.</source>
        <translation>Projekt: %1 geladen.</translation>
    </message>
    <message>
        <source>Project: %1 saved.</source>
        <translation>Projekt: %1 gespeichert.</translation>
    </message>
    <message>
        <source>The profile could not be written to %1.</source>
        <translation>Das Profil konnte nicht in %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>The G-code could not be written to %1.</source>
        <translation>Der G-Code konnte nicht in %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>There is no G-code of the current platform to save yet.</source>
        <translation>Für das aktuelle Druckbett gibt es noch keinen G-Code zum Speichern.</translation>
    </message>
    <message>
        <source>Save G-code file</source>
        <translation>G-Code-Datei speichern</translation>
    </message>
    <message>
        <source>G-Code saved</source>
        <translation>G-Code gespeichert</translation>
    </message>
    <message>
        <source>Profile: %1 saved</source>
        <translation>Profil: %1 gespeichert</translation>
    </message>
    <message>
        <source>Profile load error</source>
        <translation>Fehler beim Laden des Profils</translation>
    </message>
    <message>
        <source>No profile found in GCode file.
This feature only works with GCode files made by Quorvin Maker.</source>
        <translation>Kein Profil in der G-Code-Datei gefunden.
Diese Funktion geht nur mit G-Code-Dateien, die mit Quorvin Maker erstellt wurden.</translation>
    </message>
    <message>
        <source>Profile loaded</source>
        <translation>Profil geladen</translation>
    </message>
    <message>
        <source>Profile reset</source>
        <translation>Profil zurücksetzen</translation>
    </message>
    <message>
        <source>This will reset all profile settings to defaults.
Unless you have saved your current profile, all settings will be lost!
Do you really want to reset?</source>
        <translation>Alle Profileinstellungen werden auf die Standardwerte zurückgesetzt.
Wenn Sie Ihr aktuelles Profil nicht gespeichert haben, gehen alle Einstellungen verloren!
Wirklich zurücksetzen?</translation>
    </message>
    <message>
        <source>There is no G-code of the current platform to send yet.</source>
        <translation>Für das aktuelle Druckbett gibt es noch keinen G-Code zum Senden.</translation>
    </message>
    <message>
        <source>No address is set for this page.</source>
        <translation>Für diese Seite ist keine Adresse festgelegt.</translation>
    </message>
    <message>
        <source>The page %1 could not be opened.</source>
        <translation>Die Seite %1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The model could not be saved to %1.</source>
        <translation>Das Modell konnte nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Report a problem</source>
        <translation>Problem melden</translation>
    </message>
    <message>
        <source>The platform or the profile has changes that are not saved.
Do you want to save them?</source>
        <translation>Das Druckbett oder das Profil hat Änderungen, die nicht gespeichert sind.
Möchten Sie sie speichern?</translation>
    </message>
    <message>
        <source>Save profile file</source>
        <translation>Profildatei speichern</translation>
    </message>
    <message>
        <source>Vellumcraft Desktop</source>
        <translation>Vellumcraft Desktop</translation>
    </message>
    <message>
        <source>Open Vellumcraft Desktop project file</source>
        <translation>Vellumcraft-Desktop-Projektdatei öffnen</translation>
    </message>
    <message>
        <source>Save Vellumcraft Desktop project file</source>
        <translation>Vellumcraft-Desktop-Projektdatei speichern</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>The language change will take effect after a restart of Vellumcraft Desktop.</source>
        <translation>Die Sprachänderung wird nach einem Neustart von Vellumcraft Desktop wirksam.</translation>
    </message>
    <message>
        <source>The decimal mark change will take effect after a restart of Vellumcraft Desktop.</source>
        <translation>Die Änderung des Dezimaltrennzeichens wird nach einem Neustart von Vellumcraft Desktop wirksam.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Den Ordner %1 gibt es nicht.</translation>
    </message>
</context>
<context>
    <name>MeshLoader</name>
    <message>
        <source>Mesh files (</source>
        <translation>Netzdateien (</translation>
    </message>
    <message>
        <source>%1 Files (*.%2 *.%3)</source>
        <translation>%1-Dateien (*.%2 *.%3)</translation>
    </message>
    <message>
        <source>%1 Files (*.%2)</source>
        <translation>%1-Dateien (*.%2)</translation>
    </message>
    <message>
        <source>Sorry, this feature is not yet implemented.</source>
        <translation>Diese Funktion ist leider noch nicht verfügbar.</translation>
    </message>
    <message>
        <source>Unknown model file type: %1</source>
        <translation>Unbekannter Modelldateityp: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Could not allocate memory for part.</source>
        <translation>Für das Teil konnte kein Speicher reserviert werden.</translation>
    </message>
    <message>
        <source>Set nozzle size (%1)</source>
        <translation>Düsendurchmesser einstellen (%1)</translation>
    </message>
    <message>
        <source>Set retraction speed (%1)</source>
        <translation>Rückzugsgeschwindigkeit einstellen (%1)</translation>
    </message>
    <message>
        <source>Set retraction distance (%1)</source>
        <translation>Rückzugsweg einstellen (%1)</translation>
    </message>
    <message>
        <source>Set dual extrusion switch amount (%1)</source>
        <translation>Rückzug beim Düsenwechsel einstellen (%1)</translation>
    </message>
    <message>
        <source>Set cut off object bottom (%1)</source>
        <translation>Abschneiden des Objektbodens einstellen (%1)</translation>
    </message>
    <message>
        <source>Set dual extrusion overlap (%1)</source>
        <translation>Überlappung bei Doppelextrusion einstellen (%1)</translation>
    </message>
    <message>
        <source>Set travel speed (%1)</source>
        <translation>Verfahrgeschwindigkeit einstellen (%1)</translation>
    </message>
    <message>
        <source>Set bottom layer speed (%1)</source>
        <translation>Geschwindigkeit der ersten Schicht einstellen (%1)</translation>
    </message>
    <message>
        <source>Set infill speed (%1)</source>
        <translation>Füllgeschwindigkeit einstellen (%1)</translation>
    </message>
    <message>
        <source>Set minimal layer time (%1)</source>
        <translation>Minimale Schichtzeit einstellen (%1)</translation>
    </message>
    <message>
        <source>Enable cooling fan (%1)</source>
        <translation>Lüfter einschalten (%1)</translation>
    </message>
    <message>
        <source>Set top/bottom speed (%1)</source>
        <translation>Geschwindigkeit oben/unten einstellen (%1)</translation>
    </message>
    <message>
        <source>Set outer shell speed (%1)</source>
        <translation>Geschwindigkeit der Außenwand einstellen (%1)</translation>
    </message>
    <message>
        <source>Set inner shell speed (%1)</source>
        <translation>Geschwindigkeit der Innenwände einstellen (%1)</translation>
    </message>
    <message>
        <source>Set layer height (%1)</source>
        <translation>Schichthöhe einstellen (%1)</translation>
    </message>
    <message>
        <source>Set shell thickness (%1)</source>
        <translation>Wandstärke einstellen (%1)</translation>
    </message>
    <message>
        <source>Set bottom/top thickness (%1)</source>
        <translation>Dicke unten/oben einstellen (%1)</translation>
    </message>
    <message>
        <source>Set fill density (%1)</source>
        <translation>Fülldichte einstellen (%1)</translation>
    </message>
    <message>
        <source>Set print speed (%1)</source>
        <translation>Druckgeschwindigkeit einstellen (%1)</translation>
    </message>
    <message>
        <source>Set printing temperature_%1 (%2)</source>
        <translation>Drucktemperatur %1 einstellen (%2)</translation>
    </message>
    <message>
        <source>Select support type (%1)</source>
        <translation>Stützstrukturtyp wählen (%1)</translation>
    </message>
    <message>
        <source>Select platform adhesion type (%1)</source>
        <translation>Art der Betthaftung wählen (%1)</translation>
    </message>
    <message>
        <source>Enable retraction (%1)</source>
        <translation>Rückzug einschalten (%1)</translation>
    </message>
    <message>
        <source>Set bed temperature (%1)</source>
        <translation>Betttemperatur einstellen (%1)</translation>
    </message>
    <message>
        <source>Set support dual extrusion (%1)</source>
        <translation>Extruder der Stützstrukturen einstellen (%1)</translation>
    </message>
    <message>
        <source>single</source>
        <translation>Einfach</translation>
    </message>
    <message>
        <source>dual</source>
        <translation>Doppel</translation>
    </message>
    <message>
        <source>triple</source>
        <translation>Dreifach</translation>
    </message>
    <message>
        <source>quarter</source>
        <translation>Vierfach</translation>
    </message>
    <message>
        <source>Set %1 extrusion</source>
        <translation>%1-Extrusion einstellen</translation>
    </message>
    <message>
        <source>Change expert settings</source>
        <translation>Experteneinstellungen ändern</translation>
    </message>
    <message>
        <source>Change preference settings</source>
        <translation>Voreinstellungen ändern</translation>
    </message>
    <message>
        <source>Change settings</source>
        <translation>Einstellungen ändern</translation>
    </message>
    <message>
        <source>Set sectional shape (%1)</source>
        <translation>Querschnittsform einstellen (%1)</translation>
    </message>
    <message>
        <source>Set base diameter (%1)</source>
        <translation>Fußdurchmesser einstellen (%1)</translation>
    </message>
    <message>
        <source>Set base height (%1)</source>
        <translation>Fußhöhe einstellen (%1)</translation>
    </message>
    <message>
        <source>Set head diameter (%1)</source>
        <translation>Kopfdurchmesser einstellen (%1)</translation>
    </message>
    <message>
        <source>Set head height (%1)</source>
        <translation>Kopfhöhe einstellen (%1)</translation>
    </message>
    <message>
        <source>Set rod diameter (%1)</source>
        <translation>Stabdurchmesser einstellen (%1)</translation>
    </message>
    <message>
        <source>Quality Normal
Quality High</source>
        <translation>Normale Qualität
Hohe Qualität</translation>
    </message>
    <message>
        <source>Default Settings (%1)</source>
        <translation>Standardeinstellungen (%1)</translation>
    </message>
    <message>
        <source>Delete predefined settings (%1)</source>
        <translation>Vordefinierte Einstellungen löschen (%1)</translation>
    </message>
    <message>
        <source>Load predefined settings (%1)</source>
        <translation>Vordefinierte Einstellungen laden (%1)</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>split object (ID: %1)</source>
        <translation>Zerlegen des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>load file %1</source>
        <translation>Laden der Datei %1</translation>
    </message>
    <message>
        <source>multiply object (ID: %1)</source>
        <translation>Vervielfältigen des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>add support</source>
        <translation>Hinzufügen von Stützstrukturen</translation>
    </message>
    <message>
        <source>delete object (ID: %1)</source>
        <translation>Löschen des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>clear platform</source>
        <translation>Leeren des Druckbetts</translation>
    </message>
    <message>
        <source>dual extrusion merge</source>
        <translation>Zusammenführen für Doppelextrusion</translation>
    </message>
    <message>
        <source>remove support</source>
        <translation>Entfernen von Stützstrukturen</translation>
    </message>
    <message>
        <source>move of the object (ID: %1) to %2, %3</source>
        <translation>Verschieben des Objekts (ID: %1) nach %2, %3</translation>
    </message>
    <message>
        <source>rotation of the object (ID: %1) by %2 degrees around %3</source>
        <translation>Drehen des Objekts (ID: %1) um %2 Grad um die %3-Achse</translation>
    </message>
    <message>
        <source>the object (ID: %1) scaling factor of %2 along %3</source>
        <translation>Skalierungsfaktor %2 des Objekts (ID: %1) entlang der %3-Achse</translation>
    </message>
    <message>
        <source>the object (ID: %1) scaling factor of %2</source>
        <translation>Skalierungsfaktor %2 des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>reset of the object (ID: %1) position</source>
        <translation>Zurücksetzen der Position des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>reset of the object (ID: %1) rotation</source>
        <translation>Zurücksetzen der Drehung des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>reset of the object (ID: %1) scaling factor</source>
        <translation>Zurücksetzen des Skalierungsfaktors des Objekts (ID: %1)</translation>
    </message>
    <message>
        <source>lay flat</source>
        <translation>Flach auflegen</translation>
    </message>
    <message>
        <source>scale of the object (ID: %1) to max</source>
        <translation>Skalieren des Objekts (ID: %1) auf das Maximum</translation>
    </message>
    <message>
        <source>Set initial layer thickness (%1)</source>
        <translation>Dicke der ersten Schicht einstellen (%1)</translation>
    </message>
    <message>
        <source>Set distance between rods (%1)</source>
        <translation>Abstand zwischen den Stäben einstellen (%1)</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1 is a folder, not a file.</source>
        <translation>%1 ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is a named pipe (FIFO), not a regular file; only regular files are read.</source>
        <translation>%1 ist eine benannte Pipe (FIFO), keine normale Datei; nur normale Dateien werden gelesen.</translation>
    </message>
    <message>
        <source>%1 is a device, not a regular file; only regular files are read.</source>
        <translation>%1 ist ein Gerät, keine normale Datei; nur normale Dateien werden gelesen.</translation>
    </message>
    <message>
        <source>%1 is a socket, not a regular file; only regular files are read.</source>
        <translation>%1 ist ein Socket, keine normale Datei; nur normale Dateien werden gelesen.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; only regular files are read.</source>
        <translation>%1 ist keine normale Datei; nur normale Dateien werden gelesen.</translation>
    </message>
    <message>
        <source>%1 is held by another program; try again later.</source>
        <translation>%1 wird von einem anderen Programm gesperrt; versuchen Sie es später noch einmal.</translation>
    </message>
</context>
<context>
    <name>ScaleModelForm</name>
    <message>
        <source>Scale</source>
        <translation>Skalieren</translation>
    </message>
    <message>
        <source>To MAX</source>
        <translation>Auf MAX</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>Skalierung X</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>Skalierung Y</translation>
    </message>
    <message>
        <source>Scale Z</source>
        <translation>Skalierung Z</translation>
    </message>
    <message>
        <source>Scale X (mm)</source>
        <translation>Größe X (mm)</translation>
    </message>
    <message>
        <source>Scale Y (mm)</source>
        <translation>Größe Y (mm)</translation>
    </message>
    <message>
        <source>Scale Z (mm)</source>
        <translation>Größe Z (mm)</translation>
    </message>
    <message>
        <source>Uniform scale</source>
        <translation>Gleichmäßig skalieren</translation>
    </message>
</context>
<context>
    <name>SettingsForm</name>
    <message>
        <source>SettingsForm</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>Basis</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
</context>
<context>
    <name>SettingsForm2</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Print setting</source>
        <translation>Druckeinstellungen</translation>
    </message>
    <message>
        <source>Auto-level before printing</source>
        <translation>Automatisches Nivellieren vor dem Druck</translation>
    </message>
    <message>
        <source>Filament type</source>
        <translation>Filamenttyp</translation>
    </message>
    <message>
        <source>Layer thickness</source>
        <translation>Schichtdicke</translation>
    </message>
    <message>
        <source>Table surface</source>
        <translation>Druckbettoberfläche</translation>
    </message>
    <message>
        <source>Printing temperature (°C)</source>
        <translation>Drucktemperatur (°C)</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Füllung</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>75%</source>
        <translation>75 %</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50 %</translation>
    </message>
    <message>
        <source>25%</source>
        <translation>25 %</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
    <message>
        <source>Angle : </source>
        <translation>Winkel: </translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Print cooling</source>
        <translation>Kühlung beim Druck</translation>
    </message>
    <message>
        <source>Fan speed : </source>
        <translation>Lüftergeschwindigkeit: </translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0 %</translation>
    </message>
    <message>
        <source>Advanced Print setting</source>
        <translation>Erweiterte Druckeinstellungen</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Initial layer thickness</source>
        <translation>Dicke der ersten Schicht</translation>
    </message>
    <message>
        <source>Nozzle size</source>
        <translation>Düsendurchmesser</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Travel speed (mm/s)</source>
        <translation>Verfahrgeschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>Infill speed (mm/s)</source>
        <translation>Füllgeschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>Bottom layer speed (mm/s)</source>
        <translation>Geschwindigkeit der ersten Schicht (mm/s)</translation>
    </message>
    <message>
        <source>Inner shell speed (mm/s)</source>
        <translation>Geschwindigkeit der Innenwände (mm/s)</translation>
    </message>
    <message>
        <source>Distance (mm)</source>
        <translation>Weg (mm)</translation>
    </message>
    <message>
        <source>Speed(mm/s)</source>
        <translation>Geschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>Hollow</source>
        <translation>Hohl</translation>
    </message>
    <message>
        <source>Bottom/Top thickness (mm)</source>
        <translation>Dicke unten/oben (mm)</translation>
    </message>
    <message>
        <source>Start cooling layer :</source>
        <translation>Kühlung ab Schicht:</translation>
    </message>
    <message>
        <source>Minimal layer time (sec) :</source>
        <translation>Minimale Schichtzeit (s):</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
    <message>
        <source>Save settings...</source>
        <translation>Einstellungen speichern...</translation>
    </message>
    <message>
        <source>Shell thickness</source>
        <translation>Wandstärke</translation>
    </message>
    <message>
        <source>Top/Bottom layer speed (mm/s)</source>
        <translation>Geschwindigkeit oben/unten (mm/s)</translation>
    </message>
    <message>
        <source>Outer shell speed (mm/s)</source>
        <translation>Geschwindigkeit der Außenwand (mm/s)</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Rückzug</translation>
    </message>
</context>
<context>
    <name>StlLoader</name>
    <message>
        <source>Could not allocate memory for part.</source>
        <translation>Für das Teil konnte kein Speicher reserviert werden.</translation>
    </message>
    <message>
        <source>Could not allocate memory to save the model.</source>
        <translation>Für das Speichern des Modells konnte kein Speicher reserviert werden.</translation>
    </message>
    <message>
        <source>printableObject *obj is Null pointer</source>
        <translation>printableObject *obj ist ein Nullzeiger</translation>
    </message>
    <message>
        <source>%1 doesn&apos;t exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>The model&apos;s coordinates are too large to place it</source>
        <translation>Die Koordinaten des Modells sind zu groß, um es zu platzieren</translation>
    </message>
    <message>
        <source>Wrong file format</source>
        <translation>Falsches Dateiformat</translation>
    </message>
    <message>
        <source>The file ends after %1 of %2 facets</source>
        <translation>Die Datei endet nach %1 von %2 Facetten</translation>
    </message>
    <message>
        <source>The model has %1 facets; at most %2 can be loaded</source>
        <translation>Das Modell hat %1 Facetten; höchstens %2 können geladen werden</translation>
    </message>
    <message>
        <source>Invalid coordinate (not a number or infinite) in facet %1 of binary STL</source>
        <translation>Ungültige Koordinate (keine Zahl oder unendlich) in Facette %1 der binären STL-Datei</translation>
    </message>
    <message>
        <source>Failed to read the file</source>
        <translation>Die Datei konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Error at line %1: a vertex needs three numbers</source>
        <translation>Fehler in Zeile %1: Ein Eckpunkt braucht drei Zahlen</translation>
    </message>
    <message>
        <source>Not a number at line %1</source>
        <translation>Keine Zahl in Zeile %1</translation>
    </message>
    <message>
        <source>Line %1 is too long</source>
        <translation>Zeile %1 ist zu lang</translation>
    </message>
    <message>
        <source>Facet %1 has %2 vertices</source>
        <translation>Facette %1 hat %2 Eckpunkte</translation>
    </message>
    <message>
        <source>The file changed while it was read</source>
        <translation>Die Datei hat sich beim Lesen geändert</translation>
    </message>
    <message>
        <source>Too many facets for binary STL</source>
        <translation>Zu viele Facetten für eine binäre STL-Datei</translation>
    </message>
    <message>
        <source>Failed to save the STL header</source>
        <translation>Der STL-Kopf konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Failed to save the number of facets of binary STL</source>
        <translation>Die Anzahl der Facetten der binären STL-Datei konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Failed to save the Vertex of binary STL</source>
        <translation>Der Eckpunkt der binären STL-Datei konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Failed to save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The file is too short to be an STL model</source>
        <translation>Die Datei ist zu kurz für ein STL-Modell</translation>
    </message>
    <message>
        <source>The file holds no facets: its facet count is 0</source>
        <translation>Die Datei enthält keine Facetten: ihre Facettenzahl ist 0</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>SupportDialog</name>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
    <message>
        <source>Support All Overhangs</source>
        <translation>Alle Überhänge stützen</translation>
    </message>
    <message>
        <source>Add Rod</source>
        <translation>Stab hinzufügen</translation>
    </message>
    <message>
        <source>Remove All Support</source>
        <translation>Alle Stützen entfernen</translation>
    </message>
    <message>
        <source>Remove Rod</source>
        <translation>Stab entfernen</translation>
    </message>
    <message>
        <source>- Sectional Shape </source>
        <translation>- Querschnittsform </translation>
    </message>
    <message>
        <source>- Rod Diameter (mm)</source>
        <translation>- Stabdurchmesser (mm)</translation>
    </message>
    <message>
        <source>- Base Diameter (mm)</source>
        <translation>- Fußdurchmesser (mm)</translation>
    </message>
    <message>
        <source>- Base Height (mm)</source>
        <translation>- Fußhöhe (mm)</translation>
    </message>
    <message>
        <source>- Head Diameter (mm)</source>
        <translation>- Kopfdurchmesser (mm)</translation>
    </message>
    <message>
        <source>- Head Height (mm)</source>
        <translation>- Kopfhöhe (mm)</translation>
    </message>
    <message>
        <source>- Distance between the rods (mm)</source>
        <translation>- Abstand zwischen den Stäben (mm)</translation>
    </message>
</context>
<context>
    <name>TranslateModelForm</name>
    <message>
        <source>Translation</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Lay flat</source>
        <translation>Flach auflegen</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Zentrieren</translation>
    </message>
    <message>
        <source>Translation X (mm)</source>
        <translation>Verschiebung X (mm)</translation>
    </message>
    <message>
        <source>Translation Y (mm)</source>
        <translation>Verschiebung Y (mm)</translation>
    </message>
    <message>
        <source>Translation Z (mm)</source>
        <translation>Verschiebung Z (mm)</translation>
    </message>
</context>
<context>
    <name>VideoForm</name>
    <message>
        <source>Video viewer</source>
        <translation>Videoanzeige</translation>
    </message>
    <message>
        <source>Select Folder...</source>
        <translation>Ordner auswählen...</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Bildschirmfoto</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>advancedSettingsForm</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Maschine</translation>
    </message>
    <message>
        <source>- Nozzle size (mm)</source>
        <translation>- Düsendurchmesser (mm)</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Rückzug</translation>
    </message>
    <message>
        <source>- Speed (mm/s)</source>
        <translation>- Geschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>- Distance (mm)</source>
        <translation>- Weg (mm)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>- Initial layer thickness (mm)</source>
        <translation>- Dicke der ersten Schicht (mm)</translation>
    </message>
    <message>
        <source>- Cut off object bottom (mm)</source>
        <translation>- Objektboden abschneiden (mm)</translation>
    </message>
    <message>
        <source>- Dual extrusion overlap (mm)</source>
        <translation>- Überlappung bei Doppelextrusion (mm)</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>- Travel speed (mm/s)</source>
        <translation>- Verfahrgeschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>- Bottom layer speed (mm/s)</source>
        <translation>- Geschwindigkeit der ersten Schicht (mm/s)</translation>
    </message>
    <message>
        <source>- Infill speed (mm/s)</source>
        <translation>- Füllgeschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>- Top/bottom speed (mm/s)</source>
        <translation>- Geschwindigkeit oben/unten (mm/s)</translation>
    </message>
    <message>
        <source>- Outer shell speed (mm/s)</source>
        <translation>- Geschwindigkeit der Außenwand (mm/s)</translation>
    </message>
    <message>
        <source>- Inner shell speed (mm/s)</source>
        <translation>- Geschwindigkeit der Innenwände (mm/s)</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Kühlung</translation>
    </message>
    <message>
        <source>- Minimal layer time (sec)</source>
        <translation>- Minimale Schichtzeit (s)</translation>
    </message>
    <message>
        <source>- Enable cooling fan</source>
        <translation>- Lüfter einschalten</translation>
    </message>
    <message>
        <source>Save Current Settings</source>
        <translation>Aktuelle Einstellungen speichern</translation>
    </message>
    <message>
        <source>- Dual extrusion switch amount (mm)</source>
        <translation>- Rückzug beim Düsenwechsel (mm)</translation>
    </message>
</context>
<context>
    <name>baseSettingsForm</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Simple Mode</source>
        <translation>Einfacher Modus</translation>
    </message>
    <message>
        <source>- Predefined settings</source>
        <translation>- Vordefinierte Einstellungen</translation>
    </message>
    <message>
        <source>Custom Mode</source>
        <translation>Eigener Modus</translation>
    </message>
    <message>
        <source>Extrusion</source>
        <translation>Extrusion</translation>
    </message>
    <message>
        <source>- Single Extrusion</source>
        <translation>- Einfachextrusion</translation>
    </message>
    <message>
        <source>- Dual Extrusion</source>
        <translation>- Doppelextrusion</translation>
    </message>
    <message>
        <source>- Triple Extrusion</source>
        <translation>- Dreifachextrusion</translation>
    </message>
    <message>
        <source>- Quarter Extrusion</source>
        <translation>- Vierfachextrusion</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>- Layer height (mm)</source>
        <translation>- Schichthöhe (mm)</translation>
    </message>
    <message>
        <source>- Shell thickness (mm)</source>
        <translation>- Wandstärke (mm)</translation>
    </message>
    <message>
        <source>- Enable retraction</source>
        <translation>- Rückzug aktivieren</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Füllung</translation>
    </message>
    <message>
        <source>- Bottom/Top thickness (mm)</source>
        <translation>- Dicke unten/oben (mm)</translation>
    </message>
    <message>
        <source>- Fill density (%)</source>
        <translation>- Fülldichte (%)</translation>
    </message>
    <message>
        <source>Speed Temperature</source>
        <translation>Geschwindigkeit und Temperatur</translation>
    </message>
    <message>
        <source>- Print speed (mm/s)</source>
        <translation>- Druckgeschwindigkeit (mm/s)</translation>
    </message>
    <message>
        <source>- Printing temperature (°C)</source>
        <translation>- Drucktemperatur (°C)</translation>
    </message>
    <message>
        <source>- Printing temperature 2 (°C)</source>
        <translation>- Drucktemperatur 2 (°C)</translation>
    </message>
    <message>
        <source>- Printing temperature 3 (°C)</source>
        <translation>- Drucktemperatur 3 (°C)</translation>
    </message>
    <message>
        <source>- Printing temperature 4 (°C)</source>
        <translation>- Drucktemperatur 4 (°C)</translation>
    </message>
    <message>
        <source>- Bed temperature (°C)</source>
        <translation>- Betttemperatur (°C)</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
    <message>
        <source>- Support type</source>
        <translation>- Stützstrukturtyp</translation>
    </message>
    <message>
        <source>- Platform adhesion type</source>
        <translation>- Art der Betthaftung</translation>
    </message>
    <message>
        <source>Save Current Settings</source>
        <translation>Aktuelle Einstellungen speichern</translation>
    </message>
</context>
<context>
    <name>connectionForm</name>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Use  the local area network connection</source>
        <translation>Verbindung über das lokale Netzwerk verwenden</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Serial port:</source>
        <translation>Serielle Schnittstelle:</translation>
    </message>
    <message>
        <source>UID:</source>
        <translation>UID:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>controlForm</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Extruder&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Extruder&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;X&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;X&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#3cbcbc;&quot;&gt;Y&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#3cbcbc;&quot;&gt;Y&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>Rückwärts</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Temperature nozzle&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Düsentemperatur&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Speed&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Geschwindigkeit&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;G-code&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;G-Code&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Nozzle 1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Düse 1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Nozzle 2&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Düse 2&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>defaultProfileLoader</name>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>Überall</translation>
    </message>
    <message>
        <source>Touching buildplate</source>
        <translation>Berührt die Druckplatte</translation>
    </message>
    <message>
        <source>triangle</source>
        <translation>Dreieck</translation>
    </message>
    <message>
        <source>square</source>
        <translation>Quadrat</translation>
    </message>
    <message>
        <source>hexagon</source>
        <translation>Sechseck</translation>
    </message>
    <message>
        <source>circle</source>
        <translation>Kreis</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Floß</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Überall</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>Außer Außenhaut</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Gitter</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Linien</translation>
    </message>
</context>
<context>
    <name>deleteDialog</name>
    <message>
        <source>Delete Predefined Settings</source>
        <translation>Vordefinierte Einstellungen löschen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>engineLogDialog</name>
    <message>
        <source>Engine log...</source>
        <translation>Slicer-Protokoll...</translation>
    </message>
    <message>
        <source>The slicing engine reported the following</source>
        <translation>Der Slicer hat Folgendes gemeldet</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>expertSettingsForm</name>
    <message>
        <source>Retraction</source>
        <translation>Rückzug</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>Skirt</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Kühlung</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Füllung</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>Filament</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Floß</translation>
    </message>
    <message>
        <source>Fix Horrible</source>
        <translation>Reparaturen</translation>
    </message>
    <message>
        <source>Black Magick</source>
        <translation>Schwarze Magie</translation>
    </message>
    <message>
        <source>Dual Extrusion</source>
        <translation>Doppelextrusion</translation>
    </message>
</context>
<context>
    <name>glWidgetContainer</name>
    <message>
        <source>Isometric view</source>
        <translation>Isometrische Ansicht</translation>
    </message>
    <message>
        <source>Front view</source>
        <translation>Vorderansicht</translation>
    </message>
    <message>
        <source>Right view</source>
        <translation>Ansicht von rechts</translation>
    </message>
    <message>
        <source>Left view</source>
        <translation>Ansicht von links</translation>
    </message>
    <message>
        <source>Top view</source>
        <translation>Draufsicht</translation>
    </message>
    <message>
        <source>Bottom view</source>
        <translation>Untersicht</translation>
    </message>
    <message>
        <source>Behind view</source>
        <translation>Rückansicht</translation>
    </message>
    <message>
        <source>Zoom +</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>Zoom -</source>
        <translation>Zoom -</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Overhang</source>
        <translation>Überhänge</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>X-Ray</source>
        <translation>Röntgen</translation>
    </message>
    <message>
        <source>Layers</source>
        <translation>Schichten</translation>
    </message>
    <message>
        <source>View mode</source>
        <translation>Ansichtsmodus</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Skalieren</translation>
    </message>
    <message>
        <source>rotation</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>Multiply</source>
        <translation>Vervielfältigen</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>Zerlegen</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Stützstruktur</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete selected model</source>
        <translation>Ausgewähltes Modell löschen</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>90&lt;sup&gt;0&lt;/sup&gt; x</source>
        <translation>90&lt;sup&gt;0&lt;/sup&gt; x</translation>
    </message>
    <message>
        <source>90&lt;sup&gt;0&lt;/sup&gt; y</source>
        <translation>90&lt;sup&gt;0&lt;/sup&gt; y</translation>
    </message>
    <message>
        <source>90&lt;sup&gt;0&lt;/sup&gt; z</source>
        <translation>90&lt;sup&gt;0&lt;/sup&gt; z</translation>
    </message>
    <message>
        <source>Clear platform</source>
        <translation>Druckbett leeren</translation>
    </message>
    <message>
        <source>Dual extrusion merge</source>
        <translation>Für Doppelextrusion zusammenführen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Start/End G-Code</source>
        <translation>Start-/End-G-Code</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Gcode</source>
        <translation>G-Code</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>This operation will remove the supports.
Do you want to continue?</source>
        <translation>Dieser Vorgang entfernt die Stützstrukturen.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>%1 hours </source>
        <translation>%1 Stunden </translation>
    </message>
    <message>
        <source>%1 minutes
%2 meters %3 gram</source>
        <translation>%1 Minuten
%2 Meter %3 Gramm</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Rendering layers done.</source>
        <translation>Schichten fertig dargestellt.</translation>
    </message>
    <message>
        <source>Rendering layers failed.</source>
        <translation>Darstellen der Schichten fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The layers cannot be shown: the sliced G-code %1 is gone. Change the platform or the profile to slice again.</source>
        <translation>Die Schichten können nicht angezeigt werden: der geslicte G-Code %1 ist nicht mehr vorhanden. Ändern Sie die Druckplatte oder das Profil, um erneut zu slicen.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Your platform does not support OpenGL 1.5</source>
        <translation>Ihre Plattform unterstützt OpenGL 1.5 nicht</translation>
    </message>
</context>
<context>
    <name>multiplyForm</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Kopien</translation>
    </message>
</context>
<context>
    <name>pluginsForm</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Plugins :&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Plug-ins:&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Enable Plugins</source>
        <translation>Plug-ins aktivieren</translation>
    </message>
    <message>
        <source>Open Plugins Location</source>
        <translation>Speicherort der Plug-ins öffnen</translation>
    </message>
</context>
<context>
    <name>preferenceSettingsForm</name>
    <message>
        <source>GUI Settings</source>
        <translation>Oberfläche</translation>
    </message>
    <message>
        <source>Base settings</source>
        <translation>Grundeinstellungen</translation>
    </message>
    <message>
        <source>Use custom style</source>
        <translation>Eigenen Stil verwenden</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Use dot as the decimal mark.</source>
        <translation>Punkt als Dezimaltrennzeichen verwenden.</translation>
    </message>
    <message>
        <source>Mouse control settings</source>
        <translation>Maussteuerung</translation>
    </message>
    <message>
        <source>Mouse button</source>
        <translation>Maustaste</translation>
    </message>
    <message>
        <source>Modifier key</source>
        <translation>Zusatztaste</translation>
    </message>
    <message>
        <source>Pan 3D view</source>
        <translation>3D-Ansicht verschieben</translation>
    </message>
    <message>
        <source>Rotate viewpoint</source>
        <translation>Blickwinkel drehen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Select part &amp; drag</source>
        <translation>Teil auswählen und ziehen</translation>
    </message>
    <message>
        <source>Rotate part</source>
        <translation>Teil drehen</translation>
    </message>
    <message>
        <source>Scale part</source>
        <translation>Teil skalieren</translation>
    </message>
    <message>
        <source>Choose a mouse button for every action.</source>
        <translation>Wählen Sie für jede Aktion eine Maustaste.</translation>
    </message>
    <message>
        <source>Colours</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Model colour</source>
        <translation>Modellfarbe</translation>
    </message>
    <message>
        <source>Model colour 2</source>
        <translation>Modellfarbe 2</translation>
    </message>
    <message>
        <source>Model colour 3</source>
        <translation>Modellfarbe 3</translation>
    </message>
    <message>
        <source>Model colour 4</source>
        <translation>Modellfarbe 4</translation>
    </message>
    <message>
        <source>Support colour</source>
        <translation>Farbe der Stützstrukturen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Machine settings</source>
        <translation>Maschineneinstellungen</translation>
    </message>
    <message>
        <source>E-Steps per 1mm filament</source>
        <translation>E-Schritte pro 1 mm Filament</translation>
    </message>
    <message>
        <source>Maximum width (mm)</source>
        <translation>Maximale Breite (mm)</translation>
    </message>
    <message>
        <source>Maximum depth (mm)</source>
        <translation>Maximale Tiefe (mm)</translation>
    </message>
    <message>
        <source>Maximum height (mm)</source>
        <translation>Maximale Höhe (mm)</translation>
    </message>
    <message>
        <source>Extruder count</source>
        <translation>Anzahl der Extruder</translation>
    </message>
    <message>
        <source>Heated bed</source>
        <translation>Beheiztes Druckbett</translation>
    </message>
    <message>
        <source>Printer head size</source>
        <translation>Größe des Druckkopfs</translation>
    </message>
    <message>
        <source>Head size towards X min (mm)</source>
        <translation>Kopfgröße in Richtung X min (mm)</translation>
    </message>
    <message>
        <source>Head size towards Y min (mm)</source>
        <translation>Kopfgröße in Richtung Y min (mm)</translation>
    </message>
    <message>
        <source>Head size towards X max (mm)</source>
        <translation>Kopfgröße in Richtung X max (mm)</translation>
    </message>
    <message>
        <source>Head size towards Y max (mm)</source>
        <translation>Kopfgröße in Richtung Y max (mm)</translation>
    </message>
    <message>
        <source>Printer gantry height (mm)</source>
        <translation>Höhe der Portalachse (mm)</translation>
    </message>
    <message>
        <source>Extruder 2</source>
        <translation>Extruder 2</translation>
    </message>
    <message>
        <source>Offset X</source>
        <translation>Versatz X</translation>
    </message>
    <message>
        <source>Offset Y</source>
        <translation>Versatz Y</translation>
    </message>
    <message>
        <source>Extruder 3</source>
        <translation>Extruder 3</translation>
    </message>
    <message>
        <source>Extruder 4</source>
        <translation>Extruder 4</translation>
    </message>
    <message>
        <source>Filament settings</source>
        <translation>Filamenteinstellungen</translation>
    </message>
    <message>
        <source>Density (kg/m3)</source>
        <translation>Dichte (kg/m3)</translation>
    </message>
    <message>
        <source>Cost (price/kg)</source>
        <translation>Kosten (Preis/kg)</translation>
    </message>
    <message>
        <source>Cost (price/m)</source>
        <translation>Kosten (Preis/m)</translation>
    </message>
    <message>
        <source>Communication Settings</source>
        <translation>Kommunikation</translation>
    </message>
    <message>
        <source>Serial settings</source>
        <translation>Serielle Einstellungen</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <source>Wifi settings</source>
        <translation>WLAN-Einstellungen</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>Machine; Printer head size; Extruder offset; Filament</source>
        <translation>Maschine; Druckkopfgröße; Extruderversatz; Filament</translation>
    </message>
    <message>
        <source>WIFI</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Left button</source>
        <translation>Linke Taste</translation>
    </message>
    <message>
        <source>Right button</source>
        <translation>Rechte Taste</translation>
    </message>
    <message>
        <source>Middle button</source>
        <translation>Mittlere Taste</translation>
    </message>
    <message>
        <source>Mouse wheel</source>
        <translation>Mausrad</translation>
    </message>
    <message>
        <source>System Language</source>
        <translation>Systemsprache</translation>
    </message>
    <message>
        <source>Machine Settings</source>
        <translation>Maschine</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>Base; Mouse control; Colours</source>
        <translation>Grundlagen; Maussteuerung; Farben</translation>
    </message>
</context>
<context>
    <name>profileWatcher</name>
    <message>
        <source>The settings could not be read completely; missing values come from the built-in settings.</source>
        <translation>Die Einstellungen konnten nicht vollständig gelesen werden; fehlende Werte stammen aus den eingebauten Einstellungen.</translation>
    </message>
    <message>
        <source>The settings could not be written.</source>
        <translation>Die Einstellungen konnten nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Some settings could not be deleted.</source>
        <translation>Einige Einstellungen konnten nicht gelöscht werden.</translation>
    </message>
</context>
<context>
    <name>progressDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>rotateModelForm</name>
    <message>
        <source>Rotation</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>Lay flat</source>
        <translation>Flach auflegen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Rotate around X</source>
        <translation>Drehen um X</translation>
    </message>
    <message>
        <source>Rotate around Y</source>
        <translation>Drehen um Y</translation>
    </message>
    <message>
        <source>Rotate around Z</source>
        <translation>Drehen um Z</translation>
    </message>
</context>
<context>
    <name>savePredefinedDialog</name>
    <message>
        <source>The name &quot;%1&quot; belongs to the built-in settings.</source>
        <translation>Der Name „%1“ gehört zu den eingebauten Einstellungen.</translation>
    </message>
    <message>
        <source>This name cannot be used for settings.</source>
        <translation>Dieser Name kann nicht für Einstellungen verwendet werden.</translation>
    </message>
    <message>
        <source>Settings named &quot;%1&quot; exist already. Replace them?</source>
        <translation>Einstellungen namens „%1“ gibt es bereits. Ersetzen?</translation>
    </message>
</context>
<context>
    <name>scaleModelForm</name>
    <message>
        <source>Scale</source>
        <translation>Skalieren</translation>
    </message>
</context>
<context>
    <name>scene</name>
    <message>
        <source>undefined</source>
        <translation>undefiniert</translation>
    </message>
    <message>
        <source>(%1 parts)</source>
        <translation>(%1 Teile)</translation>
    </message>
</context>
<context>
    <name>sendFileForm</name>
    <message>
        <source>Send </source>
        <translation>Senden </translation>
    </message>
    <message>
        <source>Sending the data...</source>
        <translation>Daten werden gesendet...</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>sendFileMainForm</name>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Browse file</source>
        <translation>Datei suchen</translation>
    </message>
    <message>
        <source>G-Code File:</source>
        <translation>G-Code-Datei:</translation>
    </message>
    <message>
        <source>Current Parts</source>
        <translation>Aktuelle Teile</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>settingsFailure</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings &quot;%1&quot;: %2</source>
        <translation>Einstellungen „%1“: %2</translation>
    </message>
</context>
<context>
    <name>startEndGCodeForm</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>translateModelForm</name>
    <message>
        <source>Translation</source>
        <translation>Verschieben</translation>
    </message>
</context>
<context>
    <name>txtProfileLoader</name>
    <message>
        <source>A settings name must not contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Ein Einstellungsname darf weder „/“ noch „\“ enthalten.</translation>
    </message>
    <message>
        <source>A settings name must not contain &quot;..&quot;.</source>
        <translation>Ein Einstellungsname darf kein „..“ enthalten.</translation>
    </message>
    <message>
        <source>A settings name must not contain the profile file extension &quot;%1&quot;.</source>
        <translation>Ein Einstellungsname darf die Endung der Profildateien „%1“ nicht enthalten.</translation>
    </message>
    <message>
        <source>A settings name must not contain the reserved text &quot;%1&quot;.</source>
        <translation>Ein Einstellungsname darf den reservierten Text „%1“ nicht enthalten.</translation>
    </message>
    <message>
        <source>A settings name must not contain control characters.</source>
        <translation>Ein Einstellungsname darf keine Steuerzeichen enthalten.</translation>
    </message>
</context>
</TS>
