<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>CAbstractCommandSender</name>
    <message>
        <source>Waiting response</source>
        <translation>En attente de la réponse</translation>
    </message>
</context>
<context>
    <name>CConnectionForm</name>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Internet connection</source>
        <translation>Connexion Internet</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Enter a complete IPv4 address.</source>
        <translation>Saisissez une adresse IPv4 complète.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Déconnexion...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>The registration database cannot be reached.</source>
        <translation>La base de données d&apos;enregistrement est injoignable.</translation>
    </message>
    <message>
        <source>The registration database did not answer the lookup.</source>
        <translation>La base de données d&apos;enregistrement n&apos;a pas répondu à la recherche.</translation>
    </message>
    <message>
        <source>The registration database gave an unusable address.</source>
        <translation>La base de données d&apos;enregistrement a fourni une adresse inutilisable.</translation>
    </message>
    <message>
        <source>The printer identifier is not registered.</source>
        <translation>L&apos;identifiant de l&apos;imprimante n&apos;est pas enregistré.</translation>
    </message>
    <message>
        <source>Enter the printer identifier (UID).</source>
        <translation>Saisissez l&apos;identifiant de l&apos;imprimante (UID).</translation>
    </message>
    <message>
        <source>Enter the printer password.</source>
        <translation>Saisissez le mot de passe de l&apos;imprimante.</translation>
    </message>
    <message>
        <source>The printer identifier is not valid: it is longer than the registration database allows (%1 characters).</source>
        <translation>L&apos;identifiant de l&apos;imprimante n&apos;est pas valide : il est plus long que ce qu&apos;accepte la base de données d&apos;enregistrement (%1 caractères).</translation>
    </message>
    <message>
        <source>The printer identifier is not valid: it holds a character that the registration database does not accept.</source>
        <translation>L&apos;identifiant de l&apos;imprimante n&apos;est pas valide : il contient un caractère que la base de données d&apos;enregistrement n&apos;accepte pas.</translation>
    </message>
    <message>
        <source>The printer identifier is not valid: the registration database does not accept the character &quot;%1&quot; (U+%2).</source>
        <translation>L&apos;identifiant de l&apos;imprimante n&apos;est pas valide : la base de données d&apos;enregistrement n&apos;accepte pas le caractère « %1 » (U+%2).</translation>
    </message>
</context>
<context>
    <name>CControlForm</name>
    <message>
        <source>Control</source>
        <translation>Contrôle</translation>
    </message>
    <message>
        <source>No printer is connected.</source>
        <translation>Aucune imprimante n&apos;est connectée.</translation>
    </message>
    <message>
        <source>The printer did not move the print head.</source>
        <translation>L&apos;imprimante n&apos;a pas déplacé la tête d&apos;impression.</translation>
    </message>
    <message>
        <source>The printer did not take the new speed.</source>
        <translation>L&apos;imprimante n&apos;a pas pris la nouvelle vitesse.</translation>
    </message>
    <message>
        <source>The printer has not answered yet: it may still carry the command out.</source>
        <translation>L&apos;imprimante n&apos;a pas encore répondu : elle peut encore exécuter la commande.</translation>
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
        <translation>Rendu des couches (veuillez patienter)...</translation>
    </message>
    <message>
        <source>Could not allocate memory to read the G-code file.</source>
        <translation>Impossible de réserver la mémoire pour lire le fichier G-code.</translation>
    </message>
    <message>
        <source>The G-code file has more layers than the preview can show.</source>
        <translation>Le fichier G-code contient plus de couches que l&apos;aperçu ne peut en afficher.</translation>
    </message>
    <message>
        <source>Rendering layers...</source>
        <translation>Rendu des couches...</translation>
    </message>
</context>
<context>
    <name>CKeptFile</name>
    <message>
        <source>An empty file %1 stays on the printer.</source>
        <translation>Un fichier vide %1 reste sur l&apos;imprimante.</translation>
    </message>
    <message>
        <source>A partial file %1 stays on the printer: %2 of its %3 bytes.</source>
        <translation>Un fichier partiel %1 reste sur l&apos;imprimante : %2 de ses %3 octets.</translation>
    </message>
    <message>
        <source>An empty file %1 may stay on the printer.</source>
        <translation>Un fichier vide %1 peut rester sur l&apos;imprimante.</translation>
    </message>
    <message>
        <source>A partial file %1 may stay on the printer: how many of its %2 bytes arrived cannot be known.</source>
        <translation>Un fichier partiel %1 peut rester sur l&apos;imprimante : on ne peut pas savoir combien de ses %2 octets sont arrivés.</translation>
    </message>
</context>
<context>
    <name>CLayerMesh</name>
    <message>
        <source>Could not allocate memory to draw the parts in this mode.</source>
        <translation>Impossible de réserver la mémoire pour dessiner les pièces dans ce mode.</translation>
    </message>
</context>
<context>
    <name>CMultiplyForm</name>
    <message>
        <source>Multiply</source>
        <translation>Multiplier</translation>
    </message>
</context>
<context>
    <name>CNetCommandSender</name>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Unable to send the request</source>
        <translation>Impossible d&apos;envoyer la requête</translation>
    </message>
</context>
<context>
    <name>CNetSendFileForm</name>
    <message>
        <source>The printer address is not valid: nothing can be sent.</source>
        <translation>L&apos;adresse de l&apos;imprimante n&apos;est pas valide : rien ne peut être envoyé.</translation>
    </message>
</context>
<context>
    <name>CPluginsForm</name>
    <message>
        <source>Plugins</source>
        <translation>Modules</translation>
    </message>
    <message>
        <source>Plugins Location</source>
        <translation>Emplacement des modules</translation>
    </message>
    <message>
        <source>Warning: no plugin selected</source>
        <translation>Attention : aucun module sélectionné</translation>
    </message>
    <message>
        <source>You need to select a plugin before you can add anything.</source>
        <translation>Sélectionnez un module avant de pouvoir ajouter quoi que ce soit.</translation>
    </message>
</context>
<context>
    <name>CPrinterController</name>
    <message>
        <source>Disconnected: the printer is connected by cable</source>
        <translation>Déconnecté : l&apos;imprimante est connectée par câble</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Disconnected: the printer is connected over the network</source>
        <translation>Déconnecté : l&apos;imprimante est connectée par le réseau</translation>
    </message>
    <message>
        <source>Disconnected: no printer answers on %1</source>
        <translation>Déconnecté : aucune imprimante ne répond sur %1</translation>
    </message>
    <message>
        <source>Connected to: %1</source>
        <translation>Connecté à : %1</translation>
    </message>
    <message>
        <source>The printer is no longer connected: printing was not started.</source>
        <translation>L&apos;imprimante n&apos;est plus connectée : l&apos;impression n&apos;a pas été lancée.</translation>
    </message>
    <message>
        <source>Printing started.</source>
        <translation>Impression lancée.</translation>
    </message>
    <message>
        <source>The printer refused to start printing.</source>
        <translation>L&apos;imprimante a refusé de lancer l&apos;impression.</translation>
    </message>
    <message>
        <source>Disconnected: Failed to autodetect serial port</source>
        <translation>Déconnecté : échec de la détection automatique du port série</translation>
    </message>
    <message>
        <source>No printer is connected: connect to the printer again, then send the file.</source>
        <translation>Aucune imprimante n&apos;est connectée : reconnectez l&apos;imprimante, puis envoyez le fichier.</translation>
    </message>
    <message>
        <source>Disconnected: the printer at %1 refused the password.</source>
        <translation>Déconnecté : l&apos;imprimante à %1 a refusé le mot de passe.</translation>
    </message>
    <message>
        <source>Disconnected: no printer answers at %1.</source>
        <translation>Déconnecté : aucune imprimante ne répond à %1.</translation>
    </message>
    <message>
        <source>Disconnected: the link to the printer at %1 was lost.</source>
        <translation>Déconnecté : la liaison avec l&apos;imprimante à %1 a été perdue.</translation>
    </message>
    <message>
        <source>The printer has not answered the print request yet: it may still start printing.</source>
        <translation>L&apos;imprimante n&apos;a pas encore répondu à la demande d&apos;impression : elle peut encore lancer l&apos;impression.</translation>
    </message>
    <message>
        <source>Disconnected: the serial line to the printer on %1 was lost.</source>
        <translation>Déconnecté : la liaison série avec l&apos;imprimante sur %1 a été perdue.</translation>
    </message>
</context>
<context>
    <name>CProjectFile</name>
    <message>
        <source>There is no model on the platform to save.</source>
        <translation>Il n&apos;y a aucun modèle à enregistrer sur le plateau.</translation>
    </message>
    <message>
        <source>The project file name %1 does not end with &quot;%2&quot;.</source>
        <translation>Le nom du fichier de projet %1 ne se termine pas par « %2 ».</translation>
    </message>
    <message>
        <source>The project needs a name before &quot;%1&quot;.</source>
        <translation>Le projet doit avoir un nom avant « %1 ».</translation>
    </message>
    <message>
        <source>A project file name cannot hold a line break.</source>
        <translation>Un nom de fichier de projet ne peut pas contenir de saut de ligne.</translation>
    </message>
    <message>
        <source>Cannot write the project file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier de projet %1 : %2</translation>
    </message>
    <message>
        <source>The project folder %1 cannot be created.</source>
        <translation>Le dossier de projet %1 ne peut pas être créé.</translation>
    </message>
    <message>
        <source>The support file %1 cannot be written.</source>
        <translation>Le fichier des supports %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>The model %1 cannot be written.</source>
        <translation>Le modèle %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>The profile %1 cannot be written.</source>
        <translation>Le profil %1 ne peut pas être écrit.</translation>
    </message>
    <message>
        <source>Cannot open the project file %1: %2</source>
        <translation>Impossible d&apos;ouvrir le fichier de projet %1 : %2</translation>
    </message>
    <message>
        <source>These models of the project were not found and are left out:
%1</source>
        <translation>Ces modèles du projet sont introuvables et sont laissés de côté :
%1</translation>
    </message>
    <message>
        <source>The profile of the project was not found: %1
The current profile stays.</source>
        <translation>Le profil du projet est introuvable : %1
Le profil actuel est conservé.</translation>
    </message>
    <message>
        <source>Unable to save the Vellumcraft Desktop project file.</source>
        <translation>Impossible d&apos;enregistrer le fichier de projet Vellumcraft Desktop.</translation>
    </message>
    <message>
        <source>%1 is not a Vellumcraft Desktop project file.</source>
        <translation>%1 n&apos;est pas un fichier de projet Vellumcraft Desktop.</translation>
    </message>
</context>
<context>
    <name>CSendFileForm</name>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source> b/s</source>
        <translation> o/s</translation>
    </message>
    <message>
        <source> Kb/s</source>
        <translation> Ko/s</translation>
    </message>
    <message>
        <source> Mb/s</source>
        <translation> Mo/s</translation>
    </message>
    <message>
        <source>...closing...</source>
        <translation>...fermeture...</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Paused: press Resume to go on.</source>
        <translation>En pause : appuyez sur Reprendre pour continuer.</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
    <message>
        <source>All data is on its way: waiting for the printer to confirm the end of the upload...</source>
        <translation>Toutes les données sont en route : attente de la confirmation de la fin de l&apos;envoi par l&apos;imprimante...</translation>
    </message>
</context>
<context>
    <name>CSendFileMainForm</name>
    <message>
        <source>G-Code File:</source>
        <translation>Fichier G-code :</translation>
    </message>
    <message>
        <source>Firmware File:</source>
        <translation>Fichier du micrologiciel :</translation>
    </message>
    <message>
        <source>There is no G-code of the current parts to send.</source>
        <translation>Il n&apos;y a pas de G-code des pièces actuelles à envoyer.</translation>
    </message>
    <message>
        <source>Choose a file to send.</source>
        <translation>Choisissez un fichier à envoyer.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read.</source>
        <translation>Le dossier %1 ne peut pas être lu.</translation>
    </message>
    <message>
        <source>%1 is not a file that can be sent.</source>
        <translation>%1 n&apos;est pas un fichier qui peut être envoyé.</translation>
    </message>
    <message>
        <source>The file %1 cannot be read: %2.</source>
        <translation>Le fichier %1 ne peut pas être lu : %2.</translation>
    </message>
</context>
<context>
    <name>CSendThread</name>
    <message>
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Connection lost.</source>
        <translation>Connexion perdue.</translation>
    </message>
    <message>
        <source>The printer does not take the data (write timed out).</source>
        <translation>L&apos;imprimante n&apos;accepte pas les données (délai d&apos;écriture dépassé).</translation>
    </message>
    <message>
        <source>Wait for acceptance...</source>
        <translation>En attente d&apos;acceptation...</translation>
    </message>
    <message>
        <source>The printer sent data that is not a transfer frame.</source>
        <translation>L&apos;imprimante a envoyé des données qui ne sont pas une trame de transfert.</translation>
    </message>
    <message>
        <source>Cannot read %1: the upload is cancelled.</source>
        <translation>Impossible de lire %1 : l&apos;envoi est annulé.</translation>
    </message>
    <message>
        <source>Sending data... %1%</source>
        <translation>Envoi des données... %1%</translation>
    </message>
    <message>
        <source>The printer did not confirm the end of the upload.</source>
        <translation>L&apos;imprimante n&apos;a pas confirmé la fin de l&apos;envoi.</translation>
    </message>
    <message>
        <source>The printer dropped the connection before it had read the whole upload.</source>
        <translation>L&apos;imprimante a coupé la connexion avant d&apos;avoir lu tout l&apos;envoi.</translation>
    </message>
    <message>
        <source>Refused.</source>
        <translation>Refusé.</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>En pause.</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source>The printer closed the connection before the file was complete.</source>
        <translation>L&apos;imprimante a fermé la connexion avant que le fichier soit complet.</translation>
    </message>
    <message>
        <source>The printer closed the connection before the upload was complete.</source>
        <translation>L&apos;imprimante a fermé la connexion avant la fin de l&apos;envoi.</translation>
    </message>
    <message>
        <source>The printer at %1 does not accept uploads on port %2.</source>
        <translation>L&apos;imprimante à l&apos;adresse %1 n&apos;accepte pas d&apos;envoi sur le port %2.</translation>
    </message>
    <message>
        <source>The printer address %1 cannot be found.</source>
        <translation>L&apos;adresse d&apos;imprimante %1 est introuvable.</translation>
    </message>
    <message>
        <source>The printer at %1 does not answer.</source>
        <translation>L&apos;imprimante à l&apos;adresse %1 ne répond pas.</translation>
    </message>
    <message>
        <source>The connection to the printer failed: %1</source>
        <translation>La connexion à l&apos;imprimante a échoué : %1</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
    <message>
        <source>The printer closed the connection before it had read the whole upload.</source>
        <translation>L&apos;imprimante a fermé la connexion avant d&apos;avoir lu tout l&apos;envoi.</translation>
    </message>
    <message>
        <source>The printer cancelled the upload.</source>
        <translation>L&apos;imprimante a annulé l&apos;envoi.</translation>
    </message>
</context>
<context>
    <name>CSettingsForm</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
</context>
<context>
    <name>CSettingsForm2</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>PLA</source>
        <translation>PLA</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>Printing sheet</source>
        <translation>Feuille d&apos;impression</translation>
    </message>
    <message>
        <source>Custom settings</source>
        <translation>Réglages personnalisés</translation>
    </message>
    <message>
        <source>Normal settings</source>
        <translation>Réglages normaux</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Réglages avancés</translation>
    </message>
</context>
<context>
    <name>CSlicer</name>
    <message>
        <source>Slicing failed: the file %1 could not be written</source>
        <translation>Échec du tranchage : le fichier %1 n&apos;a pas pu être écrit</translation>
    </message>
    <message>
        <source>Slicing failed: the slicing engine %1 could not be started</source>
        <translation>Échec du tranchage : le moteur de tranchage %1 n&apos;a pas pu être démarré</translation>
    </message>
    <message>
        <source>Slicing failed (%1)</source>
        <translation>Échec du tranchage (%1)</translation>
    </message>
    <message>
        <source>Printing time: %1 	 Filament Info: %2</source>
        <translation>Durée d&apos;impression : %1 	 Filament : %2</translation>
    </message>
    <message>
        <source>Done (100)</source>
        <translation>Terminé (100)</translation>
    </message>
    <message>
        <source>Done (%1)</source>
        <translation>Terminé (%1)</translation>
    </message>
    <message>
        <source>Nothing to print: no model lies wholly on the platform (%1 partly off it).</source>
        <translation>Rien à imprimer : aucun modèle ne se trouve entièrement sur le plateau (%1 en partie hors du plateau).</translation>
    </message>
    <message>
        <source>Nothing to print</source>
        <translation>Rien à imprimer</translation>
    </message>
    <message>
        <source>unnamed model</source>
        <translation>modèle sans nom</translation>
    </message>
    <message>
        <source>%1 ×%2</source>
        <translation>%1 ×%2</translation>
    </message>
    <message>
        <source>Not printed, partly off the platform: %1</source>
        <translation>Non imprimé, en partie hors du plateau : %1</translation>
    </message>
    <message>
        <source>Nothing to print: no model fits the machine.</source>
        <translation>Rien à imprimer : aucun modèle ne tient dans la machine.</translation>
    </message>
    <message>
        <source>Not printed, taller than the machine&apos;s height of %1 mm: %2</source>
        <translation>Non imprimé, plus haut que la hauteur de la machine de %1 mm : %2</translation>
    </message>
    <message>
        <source>Slicing failed: the slicing engine crashed</source>
        <translation>Échec du tranchage : le moteur de tranchage s&apos;est arrêté brutalement</translation>
    </message>
    <message>
        <source>Slicing failed: the slicing engine ended with exit status %1</source>
        <translation>Échec du tranchage : le moteur de tranchage s&apos;est terminé avec le code de sortie %1</translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n heure</numerusform>
            <numerusform>%n heures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 meter(s)</source>
        <translation>
            <numerusform>%1 mètre</numerusform>
            <numerusform>%1 mètres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 gram(s)</source>
        <translation>
            <numerusform>%1 gramme</numerusform>
            <numerusform>%1 grammes</numerusform>
        </translation>
    </message>
    <message>
        <source>extruder 1: %1, extruder 2: %2</source>
        <translation>extrudeur 1 : %1, extrudeur 2 : %2</translation>
    </message>
</context>
<context>
    <name>CSplitThread</name>
    <message>
        <source>Not enough memory to split the model into parts.</source>
        <translation>Mémoire insuffisante pour séparer le modèle en pièces.</translation>
    </message>
    <message>
        <source>Splitting model into parts (step 1)</source>
        <translation>Séparation du modèle en pièces (étape 1)</translation>
    </message>
    <message>
        <source>Splitting model into parts (step 2)</source>
        <translation>Séparation du modèle en pièces (étape 2)</translation>
    </message>
    <message>
        <source>The split of the model into parts has been done
%1 parts have been found.</source>
        <translation>La séparation du modèle en pièces est terminée
%1 pièces ont été trouvées.</translation>
    </message>
</context>
<context>
    <name>CStartEndGCodeForm</name>
    <message>
        <source>Start/End G-Code</source>
        <translation>G-code de début et de fin</translation>
    </message>
    <message>
        <source>Start G-code</source>
        <translation>G-code de début</translation>
    </message>
    <message>
        <source>End G-code</source>
        <translation>G-code de fin</translation>
    </message>
</context>
<context>
    <name>CSupportForm</name>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
</context>
<context>
    <name>CUsbCommandSender</name>
    <message>
        <source>Wrong response</source>
        <translation>Réponse incorrecte</translation>
    </message>
    <message>
        <source>Wrong command</source>
        <translation>Commande incorrecte</translation>
    </message>
    <message>
        <source>Unable to parse the response</source>
        <translation>Impossible d&apos;analyser la réponse</translation>
    </message>
</context>
<context>
    <name>CUsbSendFileForm</name>
    <message>
        <source>No serial link.</source>
        <translation>Aucune liaison série.</translation>
    </message>
</context>
<context>
    <name>CUsbSendThread</name>
    <message>
        <source>Error: port not open</source>
        <translation>Erreur : port non ouvert</translation>
    </message>
    <message>
        <source>ERROR:Wait write request timeout %1</source>
        <translation>ERREUR : délai d&apos;attente de la requête d&apos;écriture dépassé %1</translation>
    </message>
    <message>
        <source>ERROR:Wait read response timeout %1</source>
        <translation>ERREUR : délai d&apos;attente de la réponse dépassé %1</translation>
    </message>
    <message>
        <source>ERROR:Serial line lost %1</source>
        <translation>ERREUR : liaison série perdue %1</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>Impossible d&apos;ouvrir %1</translation>
    </message>
    <message>
        <source>The printer refused the file.</source>
        <translation>L&apos;imprimante a refusé le fichier.</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>Impossible de lire %1</translation>
    </message>
    <message>
        <source>The printer did not take a line after %1 tries.</source>
        <translation>L&apos;imprimante n&apos;a pas accepté une ligne après %1 essais.</translation>
    </message>
    <message>
        <source>The printer cancelled the upload.</source>
        <translation>L&apos;imprimante a annulé l&apos;envoi.</translation>
    </message>
    <message>
        <source>Unexpected answer from the printer.</source>
        <translation>Réponse inattendue de l&apos;imprimante.</translation>
    </message>
    <message>
        <source>The printer did not confirm the end of the file.</source>
        <translation>L&apos;imprimante n&apos;a pas confirmé la fin du fichier.</translation>
    </message>
    <message>
        <source>Failed to connect.</source>
        <translation>Échec de la connexion.</translation>
    </message>
</context>
<context>
    <name>CVideoPlayerLauncher</name>
    <message>
        <source>The camera stream is already open in the video player.</source>
        <translation>Le flux de la caméra est déjà ouvert dans le lecteur vidéo.</translation>
    </message>
    <message>
        <source>The printer address &quot;%1&quot; is neither an IPv4 address nor a host name.</source>
        <translation>L&apos;adresse de l&apos;imprimante « %1 » n&apos;est ni une adresse IPv4 ni un nom d&apos;hôte.</translation>
    </message>
    <message>
        <source>The camera port %1 is not between 1 and 65535.</source>
        <translation>Le port de la caméra %1 n&apos;est pas compris entre 1 et 65535.</translation>
    </message>
    <message>
        <source>The video player &quot;%1&quot; was found neither in %2 nor on the PATH.
Install FFmpeg to watch the camera stream.</source>
        <translation>Le lecteur vidéo « %1 » est introuvable, ni dans %2 ni dans le PATH.
Installez FFmpeg pour regarder le flux de la caméra.</translation>
    </message>
    <message>
        <source>The video player %1 could not be started: %2</source>
        <translation>Le lecteur vidéo %1 n&apos;a pas pu être lancé : %2</translation>
    </message>
    <message>
        <source>The camera stream %1 could not be opened: %2</source>
        <translation>Le flux de la caméra %1 n&apos;a pas pu être ouvert : %2</translation>
    </message>
</context>
<context>
    <name>CVideoViewerForm</name>
    <message>
        <source>Video device not found.</source>
        <translation>Périphérique vidéo introuvable.</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>The address answered, but not with a camera stream.</source>
        <translation>L&apos;adresse a répondu, mais pas avec un flux de caméra.</translation>
    </message>
    <message>
        <source>The camera stream ended.</source>
        <translation>Le flux de la caméra s&apos;est arrêté.</translation>
    </message>
    <message>
        <source>The camera stopped sending pictures.</source>
        <translation>La caméra n&apos;envoie plus d&apos;images.</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be read; they are skipped.</source>
        <translation>La caméra envoie des images illisibles ; elles sont ignorées.</translation>
    </message>
    <message>
        <source>The camera stream carries a picture larger than %1 MB; the stream was dropped.</source>
        <translation>Le flux de la caméra contient une image de plus de %1 Mo ; le flux a été abandonné.</translation>
    </message>
    <message>
        <source>The camera stream is damaged; it was dropped.</source>
        <translation>Le flux de la caméra est endommagé ; il a été abandonné.</translation>
    </message>
    <message>
        <source>Trying again every %1 seconds.</source>
        <translation>Nouvel essai toutes les %1 secondes.</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Save Current Settings</source>
        <translation>Enregistrer les réglages actuels</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>ExpertConfig</name>
    <message>
        <source>Expert config</source>
        <translation>Réglages experts</translation>
    </message>
    <message>
        <source>Dual extrusion</source>
        <translation>Double extrusion</translation>
    </message>
    <message>
        <source>Wipe &amp; prime tower volume per layer (mm3)</source>
        <translation>Volume de la tour d&apos;essuyage par couche (mm3)</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Rétraction</translation>
    </message>
    <message>
        <source>Minimum travel (mm)</source>
        <translation>Déplacement minimal (mm)</translation>
    </message>
    <message>
        <source>Enable combing</source>
        <translation>Activer le peignage</translation>
    </message>
    <message>
        <source>Minimum extrusion before retracting (mm)</source>
        <translation>Extrusion minimale avant rétraction (mm)</translation>
    </message>
    <message>
        <source>Z hop when retracting (mm)</source>
        <translation>Saut en Z à la rétraction (mm)</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>Jupe</translation>
    </message>
    <message>
        <source>Line count</source>
        <translation>Nombre de lignes</translation>
    </message>
    <message>
        <source>Start distance (mm)</source>
        <translation>Distance de départ (mm)</translation>
    </message>
    <message>
        <source>Minimal length (mm)</source>
        <translation>Longueur minimale (mm)</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Refroidissement</translation>
    </message>
    <message>
        <source>Fan on layer number</source>
        <translation>Ventilateur à partir de la couche</translation>
    </message>
    <message>
        <source>Fan speed min (%)</source>
        <translation>Vitesse minimale du ventilateur (%)</translation>
    </message>
    <message>
        <source>Fan speed max (%)</source>
        <translation>Vitesse maximale du ventilateur (%)</translation>
    </message>
    <message>
        <source>Minimum speed (mm/s)</source>
        <translation>Vitesse minimale (mm/s)</translation>
    </message>
    <message>
        <source>Fan full on at height (mm)</source>
        <translation>Ventilateur à fond à partir de la hauteur (mm)</translation>
    </message>
    <message>
        <source>Cool head lift</source>
        <translation>Lever la tête pour refroidir</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Remplissage</translation>
    </message>
    <message>
        <source>Solid infill top</source>
        <translation>Remplissage plein en haut</translation>
    </message>
    <message>
        <source>Solid infill bottom</source>
        <translation>Remplissage plein en bas</translation>
    </message>
    <message>
        <source>Infill overlap (%)</source>
        <translation>Chevauchement du remplissage (%)</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>Filament</translation>
    </message>
    <message>
        <source>Flow (%)</source>
        <translation>Débit (%)</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Structure type</source>
        <translation>Type de structure</translation>
    </message>
    <message>
        <source>Overhang angle for support (deg)</source>
        <translation>Angle de surplomb pour les supports (degrés)</translation>
    </message>
    <message>
        <source>Fill amount (%)</source>
        <translation>Taux de remplissage (%)</translation>
    </message>
    <message>
        <source>Distance x/y (mm)</source>
        <translation>Distance x/y (mm)</translation>
    </message>
    <message>
        <source>Distance z (mm)</source>
        <translation>Distance z (mm)</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Bordure</translation>
    </message>
    <message>
        <source>Brim line amount</source>
        <translation>Nombre de lignes de bordure</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Radeau</translation>
    </message>
    <message>
        <source>Extra margin (mm)</source>
        <translation>Marge supplémentaire (mm)</translation>
    </message>
    <message>
        <source>Line spacing (mm)</source>
        <translation>Espacement des lignes (mm)</translation>
    </message>
    <message>
        <source>Base thickness (mm)</source>
        <translation>Épaisseur de la base (mm)</translation>
    </message>
    <message>
        <source>Base line width (mm)</source>
        <translation>Largeur des lignes de la base (mm)</translation>
    </message>
    <message>
        <source>Interface thickness (mm)</source>
        <translation>Épaisseur de l&apos;interface (mm)</translation>
    </message>
    <message>
        <source>Airgap</source>
        <translation>Lame d&apos;air</translation>
    </message>
    <message>
        <source>First layer airgap</source>
        <translation>Lame d&apos;air de la première couche</translation>
    </message>
    <message>
        <source>Surface layers</source>
        <translation>Couches de surface</translation>
    </message>
    <message>
        <source>Surface layer thickness (mm)</source>
        <translation>Épaisseur des couches de surface (mm)</translation>
    </message>
    <message>
        <source>Surface layer width  (mm)</source>
        <translation>Largeur des couches de surface (mm)</translation>
    </message>
    <message>
        <source>Fix horrible</source>
        <translation>Réparations</translation>
    </message>
    <message>
        <source>Combine everything (Type-A)</source>
        <translation>Tout combiner (type A)</translation>
    </message>
    <message>
        <source>Combine everything (Type-B)</source>
        <translation>Tout combiner (type B)</translation>
    </message>
    <message>
        <source>Keep open faces</source>
        <translation>Conserver les faces ouvertes</translation>
    </message>
    <message>
        <source>Extensive stitching</source>
        <translation>Couture étendue</translation>
    </message>
    <message>
        <source>Black Magick</source>
        <translation>Magie noire</translation>
    </message>
    <message>
        <source>Spiralize the outer contour</source>
        <translation>Spiraliser le contour extérieur</translation>
    </message>
    <message>
        <source>Only follow mesh surface</source>
        <translation>Suivre uniquement la surface du maillage</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>Diamètre (mm)</translation>
    </message>
    <message>
        <source>Diameter2 (mm)</source>
        <translation>Diamètre 2 (mm)</translation>
    </message>
    <message>
        <source>Diameter3 (mm)</source>
        <translation>Diamètre 3 (mm)</translation>
    </message>
    <message>
        <source>Diameter4 (mm)</source>
        <translation>Diamètre 4 (mm)</translation>
    </message>
    <message>
        <source>Interface line width (mm)</source>
        <translation>Largeur des lignes de l&apos;interface (mm)</translation>
    </message>
</context>
<context>
    <name>GLWidget</name>
    <message>
        <source>OpenGL features missing</source>
        <translation>Fonctions OpenGL manquantes</translation>
    </message>
    <message>
        <source>Failed to resolve OpenGL functions required to run this app.
The program will now exit.</source>
        <translation>Les fonctions OpenGL nécessaires à cette application n&apos;ont pas pu être chargées.
Le programme va se fermer.</translation>
    </message>
    <message>
        <source>Loading toolpath for visualization...</source>
        <translation>Chargement des trajectoires pour l&apos;affichage...</translation>
    </message>
    <message>
        <source>Splitting the model into parts...</source>
        <translation>Séparation du modèle en pièces...</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Veuillez patienter</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Command List</source>
        <translation>Liste des commandes</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Recent models</source>
        <translation>Modèles récents</translation>
    </message>
    <message>
        <source>Recent projects</source>
        <translation>Projets récents</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>Expert</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Save G-Code...</source>
        <translation>Enregistrer le G-code...</translation>
    </message>
    <message>
        <source>Show slice engine log...</source>
        <translation>Journal du moteur de tranchage...</translation>
    </message>
    <message>
        <source>Open profile...</source>
        <translation>Ouvrir un profil...</translation>
    </message>
    <message>
        <source>Load profile from G-Code...</source>
        <translation>Charger le profil d&apos;un G-code...</translation>
    </message>
    <message>
        <source>Save profile...</source>
        <translation>Enregistrer le profil...</translation>
    </message>
    <message>
        <source>Reset profile to default</source>
        <translation>Rétablir le profil par défaut</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Préférences...</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Options...</translation>
    </message>
    <message>
        <source>Save current settings...</source>
        <translation>Enregistrer les réglages actuels...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Wifi...</source>
        <translation>Wi-Fi...</translation>
    </message>
    <message>
        <source>Cable...</source>
        <translation>Câble...</translation>
    </message>
    <message>
        <source>Open expert settings...</source>
        <translation>Ouvrir les réglages experts...</translation>
    </message>
    <message>
        <source>Install default firmware</source>
        <translation>Installer le micrologiciel par défaut</translation>
    </message>
    <message>
        <source>Install custom firmware</source>
        <translation>Installer un micrologiciel personnalisé</translation>
    </message>
    <message>
        <source>Run first run wizard</source>
        <translation>Lancer l&apos;assistant de premier démarrage</translation>
    </message>
    <message>
        <source>Online Documentation</source>
        <translation>Documentation en ligne</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>About Vellumcraft Desktop</source>
        <translation>À propos de Vellumcraft Desktop</translation>
    </message>
    <message>
        <source>Run Bed Leveling Wizard</source>
        <translation>Lancer l&apos;assistant de mise à niveau du plateau</translation>
    </message>
    <message>
        <source>Send G-Code...</source>
        <translation>Envoyer le G-code...</translation>
    </message>
    <message>
        <source>Load model file...</source>
        <translation>Charger un modèle...</translation>
    </message>
    <message>
        <source>Load model file</source>
        <translation>Charger un fichier de modèle</translation>
    </message>
    <message>
        <source>Save model</source>
        <translation>Enregistrer le modèle</translation>
    </message>
    <message>
        <source>Save model file</source>
        <translation>Enregistrer le fichier du modèle</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Enregistrer sous...</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>Nouveau projet</translation>
    </message>
    <message>
        <source>Delete predefined settings...</source>
        <translation>Supprimer des réglages prédéfinis...</translation>
    </message>
    <message>
        <source>Delete predefined settings</source>
        <translation>Supprimer des réglages prédéfinis</translation>
    </message>
    <message>
        <source>Video...</source>
        <translation>Vidéo...</translation>
    </message>
    <message>
        <source>Show video stream</source>
        <translation>Afficher le flux vidéo</translation>
    </message>
    <message>
        <source>Save project</source>
        <translation>Enregistrer le projet</translation>
    </message>
    <message>
        <source>Open project...</source>
        <translation>Ouvrir un projet...</translation>
    </message>
    <message>
        <source>Save project as...</source>
        <translation>Enregistrer le projet sous...</translation>
    </message>
    <message>
        <source>www</source>
        <translation>www</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <source>Printer control...</source>
        <translation>Contrôle de l&apos;imprimante...</translation>
    </message>
    <message>
        <source>Show or hide the printer control panel</source>
        <translation>Afficher ou masquer le panneau de contrôle de l&apos;imprimante</translation>
    </message>
    <message>
        <source>Plug-ins...</source>
        <translation>Modules...</translation>
    </message>
    <message>
        <source>Show or hide the plug-ins panel</source>
        <translation>Afficher ou masquer le panneau des modules</translation>
    </message>
    <message>
        <source>Failed to open %1
%2</source>
        <translation>Impossible d&apos;ouvrir %1
%2</translation>
    </message>
    <message>
        <source>Error writing to %1
%2</source>
        <translation>Erreur d&apos;écriture dans %1
%2</translation>
    </message>
    <message>
        <source>Error reading %1</source>
        <translation>Erreur de lecture de %1</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>Open a file</source>
        <translation>Ouvrir un fichier</translation>
    </message>
    <message>
        <source>A model is still loading; try again when it is done.</source>
        <translation>Un modèle est encore en cours de chargement ; réessayez quand il sera chargé.</translation>
    </message>
    <message>
        <source>Model loaded</source>
        <translation>Modèle chargé</translation>
    </message>
    <message>
        <source>Model: %1 saved</source>
        <translation>Modèle : %1 enregistré</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>This operation will clear the platform.
Do you want to continue?</source>
        <translation>Cette opération va vider le plateau.
Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>*.vcpro</source>
        <translation>*.vcpro</translation>
    </message>
    <message>
        <source>Profile: %1 loaded</source>
        <translation>Profil : %1 chargé</translation>
    </message>
    <message>
        <source>The model %1 could not be read.</source>
        <translation>Le modèle %1 n&apos;a pas pu être lu.</translation>
    </message>
    <message>
        <source>Model: %1 loaded</source>
        <translation>Modèle : %1 chargé</translation>
    </message>
    <message>
        <source>Project: %1 loaded.</source>
        <translation>Projet : %1 chargé.</translation>
    </message>
    <message>
        <source>Project: %1 saved.</source>
        <translation>Projet : %1 enregistré.</translation>
    </message>
    <message>
        <source>The profile could not be written to %1.</source>
        <translation>Le profil n&apos;a pas pu être écrit dans %1.</translation>
    </message>
    <message>
        <source>The G-code could not be written to %1.</source>
        <translation>Le G-code n&apos;a pas pu être écrit dans %1.</translation>
    </message>
    <message>
        <source>There is no G-code of the current platform to save yet.</source>
        <translation>Il n&apos;y a pas encore de G-code du plateau actuel à enregistrer.</translation>
    </message>
    <message>
        <source>Save G-code file</source>
        <translation>Enregistrer le fichier G-code</translation>
    </message>
    <message>
        <source>G-Code saved</source>
        <translation>G-code enregistré</translation>
    </message>
    <message>
        <source>Profile: %1 saved</source>
        <translation>Profil : %1 enregistré</translation>
    </message>
    <message>
        <source>Profile load error</source>
        <translation>Erreur de chargement du profil</translation>
    </message>
    <message>
        <source>No profile found in GCode file.
This feature only works with GCode files made by Quorvin Maker.</source>
        <translation>Aucun profil trouvé dans le fichier G-code.
Cette fonction ne marche qu&apos;avec les fichiers G-code créés par Quorvin Maker.</translation>
    </message>
    <message>
        <source>Profile loaded</source>
        <translation>Profil chargé</translation>
    </message>
    <message>
        <source>Profile reset</source>
        <translation>Réinitialisation du profil</translation>
    </message>
    <message>
        <source>This will reset all profile settings to defaults.
Unless you have saved your current profile, all settings will be lost!
Do you really want to reset?</source>
        <translation>Tous les réglages du profil vont reprendre leur valeur par défaut.
Si vous n&apos;avez pas enregistré votre profil actuel, tous les réglages seront perdus !
Voulez-vous vraiment réinitialiser ?</translation>
    </message>
    <message>
        <source>There is no G-code of the current platform to send yet.</source>
        <translation>Il n&apos;y a pas encore de G-code du plateau actuel à envoyer.</translation>
    </message>
    <message>
        <source>No address is set for this page.</source>
        <translation>Aucune adresse n&apos;est définie pour cette page.</translation>
    </message>
    <message>
        <source>The page %1 could not be opened.</source>
        <translation>La page %1 n&apos;a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The model could not be saved to %1.</source>
        <translation>Le modèle n&apos;a pas pu être enregistré dans %1.</translation>
    </message>
    <message>
        <source>Report a problem</source>
        <translation>Signaler un problème</translation>
    </message>
    <message>
        <source>The platform or the profile has changes that are not saved.
Do you want to save them?</source>
        <translation>Le plateau ou le profil comporte des modifications non enregistrées.
Voulez-vous les enregistrer ?</translation>
    </message>
    <message>
        <source>Save profile file</source>
        <translation>Enregistrer le fichier de profil</translation>
    </message>
    <message>
        <source>Vellumcraft Desktop</source>
        <translation>Vellumcraft Desktop</translation>
    </message>
    <message>
        <source>Open Vellumcraft Desktop project file</source>
        <translation>Ouvrir un fichier de projet Vellumcraft Desktop</translation>
    </message>
    <message>
        <source>Save Vellumcraft Desktop project file</source>
        <translation>Enregistrer le fichier de projet Vellumcraft Desktop</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>The language change will take effect after a restart of Vellumcraft Desktop.</source>
        <translation>Le changement de langue prendra effet au prochain démarrage de Vellumcraft Desktop.</translation>
    </message>
    <message>
        <source>The decimal mark change will take effect after a restart of Vellumcraft Desktop.</source>
        <translation>Le changement de séparateur décimal prendra effet au prochain démarrage de Vellumcraft Desktop.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Le dossier %1 n&apos;existe pas.</translation>
    </message>
</context>
<context>
    <name>MeshLoader</name>
    <message>
        <source>Mesh files (</source>
        <translation>Fichiers de maillage (</translation>
    </message>
    <message>
        <source>%1 Files (*.%2 *.%3)</source>
        <translation>Fichiers %1 (*.%2 *.%3)</translation>
    </message>
    <message>
        <source>%1 Files (*.%2)</source>
        <translation>Fichiers %1 (*.%2)</translation>
    </message>
    <message>
        <source>Sorry, this feature is not yet implemented.</source>
        <translation>Désolé, cette fonction n&apos;est pas encore disponible.</translation>
    </message>
    <message>
        <source>Unknown model file type: %1</source>
        <translation>Type de fichier de modèle inconnu : %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Could not allocate memory for part.</source>
        <translation>Impossible de réserver la mémoire pour la pièce.</translation>
    </message>
    <message>
        <source>Set nozzle size (%1)</source>
        <translation>Régler le diamètre de la buse (%1)</translation>
    </message>
    <message>
        <source>Set retraction speed (%1)</source>
        <translation>Régler la vitesse de rétraction (%1)</translation>
    </message>
    <message>
        <source>Set retraction distance (%1)</source>
        <translation>Régler la distance de rétraction (%1)</translation>
    </message>
    <message>
        <source>Set dual extrusion switch amount (%1)</source>
        <translation>Régler la rétraction au changement de buse (%1)</translation>
    </message>
    <message>
        <source>Set cut off object bottom (%1)</source>
        <translation>Régler la découpe du bas de l&apos;objet (%1)</translation>
    </message>
    <message>
        <source>Set dual extrusion overlap (%1)</source>
        <translation>Régler le chevauchement en double extrusion (%1)</translation>
    </message>
    <message>
        <source>Set travel speed (%1)</source>
        <translation>Régler la vitesse de déplacement (%1)</translation>
    </message>
    <message>
        <source>Set bottom layer speed (%1)</source>
        <translation>Régler la vitesse de la première couche (%1)</translation>
    </message>
    <message>
        <source>Set infill speed (%1)</source>
        <translation>Régler la vitesse de remplissage (%1)</translation>
    </message>
    <message>
        <source>Set minimal layer time (%1)</source>
        <translation>Régler la durée minimale par couche (%1)</translation>
    </message>
    <message>
        <source>Enable cooling fan (%1)</source>
        <translation>Activer le ventilateur (%1)</translation>
    </message>
    <message>
        <source>Set top/bottom speed (%1)</source>
        <translation>Régler la vitesse dessus/dessous (%1)</translation>
    </message>
    <message>
        <source>Set outer shell speed (%1)</source>
        <translation>Régler la vitesse de la paroi extérieure (%1)</translation>
    </message>
    <message>
        <source>Set inner shell speed (%1)</source>
        <translation>Régler la vitesse des parois intérieures (%1)</translation>
    </message>
    <message>
        <source>Set layer height (%1)</source>
        <translation>Régler la hauteur de couche (%1)</translation>
    </message>
    <message>
        <source>Set shell thickness (%1)</source>
        <translation>Régler l&apos;épaisseur de paroi (%1)</translation>
    </message>
    <message>
        <source>Set bottom/top thickness (%1)</source>
        <translation>Régler l&apos;épaisseur dessous/dessus (%1)</translation>
    </message>
    <message>
        <source>Set fill density (%1)</source>
        <translation>Régler la densité de remplissage (%1)</translation>
    </message>
    <message>
        <source>Set print speed (%1)</source>
        <translation>Régler la vitesse d&apos;impression (%1)</translation>
    </message>
    <message>
        <source>Set printing temperature_%1 (%2)</source>
        <translation>Régler la température d&apos;impression %1 (%2)</translation>
    </message>
    <message>
        <source>Select support type (%1)</source>
        <translation>Choisir le type de support (%1)</translation>
    </message>
    <message>
        <source>Select platform adhesion type (%1)</source>
        <translation>Choisir le type d&apos;adhérence au plateau (%1)</translation>
    </message>
    <message>
        <source>Enable retraction (%1)</source>
        <translation>Activer la rétraction (%1)</translation>
    </message>
    <message>
        <source>Set bed temperature (%1)</source>
        <translation>Régler la température du plateau (%1)</translation>
    </message>
    <message>
        <source>Set support dual extrusion (%1)</source>
        <translation>Régler l&apos;extrudeur des supports (%1)</translation>
    </message>
    <message>
        <source>single</source>
        <translation>simple</translation>
    </message>
    <message>
        <source>dual</source>
        <translation>double</translation>
    </message>
    <message>
        <source>triple</source>
        <translation>triple</translation>
    </message>
    <message>
        <source>quarter</source>
        <translation>quadruple</translation>
    </message>
    <message>
        <source>Set %1 extrusion</source>
        <translation>Régler l&apos;extrusion %1</translation>
    </message>
    <message>
        <source>Change expert settings</source>
        <translation>Modifier les réglages experts</translation>
    </message>
    <message>
        <source>Change preference settings</source>
        <translation>Modifier les préférences</translation>
    </message>
    <message>
        <source>Change settings</source>
        <translation>Modifier les réglages</translation>
    </message>
    <message>
        <source>Set sectional shape (%1)</source>
        <translation>Régler la forme de section (%1)</translation>
    </message>
    <message>
        <source>Set base diameter (%1)</source>
        <translation>Régler le diamètre de la base (%1)</translation>
    </message>
    <message>
        <source>Set base height (%1)</source>
        <translation>Régler la hauteur de la base (%1)</translation>
    </message>
    <message>
        <source>Set head diameter (%1)</source>
        <translation>Régler le diamètre de la tête (%1)</translation>
    </message>
    <message>
        <source>Set head height (%1)</source>
        <translation>Régler la hauteur de la tête (%1)</translation>
    </message>
    <message>
        <source>Set rod diameter (%1)</source>
        <translation>Régler le diamètre de la tige (%1)</translation>
    </message>
    <message>
        <source>Quality Normal
Quality High</source>
        <translation>Qualité normale
Qualité haute</translation>
    </message>
    <message>
        <source>Default Settings (%1)</source>
        <translation>Réglages par défaut (%1)</translation>
    </message>
    <message>
        <source>Delete predefined settings (%1)</source>
        <translation>Supprimer des réglages prédéfinis (%1)</translation>
    </message>
    <message>
        <source>Load predefined settings (%1)</source>
        <translation>Charger des réglages prédéfinis (%1)</translation>
    </message>
    <message>
        <source>default</source>
        <translation>par défaut</translation>
    </message>
    <message>
        <source>split object (ID: %1)</source>
        <translation>séparation de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>load file %1</source>
        <translation>chargement du fichier %1</translation>
    </message>
    <message>
        <source>multiply object (ID: %1)</source>
        <translation>multiplication de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>add support</source>
        <translation>ajout de supports</translation>
    </message>
    <message>
        <source>delete object (ID: %1)</source>
        <translation>suppression de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>clear platform</source>
        <translation>vidage du plateau</translation>
    </message>
    <message>
        <source>dual extrusion merge</source>
        <translation>fusion pour la double extrusion</translation>
    </message>
    <message>
        <source>remove support</source>
        <translation>retrait des supports</translation>
    </message>
    <message>
        <source>move of the object (ID: %1) to %2, %3</source>
        <translation>déplacement de l&apos;objet (ID : %1) vers %2, %3</translation>
    </message>
    <message>
        <source>rotation of the object (ID: %1) by %2 degrees around %3</source>
        <translation>rotation de l&apos;objet (ID : %1) de %2 degrés autour de l&apos;axe %3</translation>
    </message>
    <message>
        <source>the object (ID: %1) scaling factor of %2 along %3</source>
        <translation>facteur d&apos;échelle %2 de l&apos;objet (ID : %1) selon l&apos;axe %3</translation>
    </message>
    <message>
        <source>the object (ID: %1) scaling factor of %2</source>
        <translation>facteur d&apos;échelle %2 de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>reset of the object (ID: %1) position</source>
        <translation>réinitialisation de la position de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>reset of the object (ID: %1) rotation</source>
        <translation>réinitialisation de la rotation de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>reset of the object (ID: %1) scaling factor</source>
        <translation>réinitialisation du facteur d&apos;échelle de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>lay flat</source>
        <translation>mise à plat</translation>
    </message>
    <message>
        <source>scale of the object (ID: %1) to max</source>
        <translation>mise à l&apos;échelle maximale de l&apos;objet (ID : %1)</translation>
    </message>
    <message>
        <source>Set initial layer thickness (%1)</source>
        <translation>Régler l&apos;épaisseur de la première couche (%1)</translation>
    </message>
    <message>
        <source>Set distance between rods (%1)</source>
        <translation>Régler la distance entre les tiges (%1)</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1 is a folder, not a file.</source>
        <translation>%1 est un dossier, pas un fichier.</translation>
    </message>
    <message>
        <source>%1 is a named pipe (FIFO), not a regular file; only regular files are read.</source>
        <translation>%1 est un tube nommé (FIFO), pas un fichier ordinaire ; seuls les fichiers ordinaires sont lus.</translation>
    </message>
    <message>
        <source>%1 is a device, not a regular file; only regular files are read.</source>
        <translation>%1 est un périphérique, pas un fichier ordinaire ; seuls les fichiers ordinaires sont lus.</translation>
    </message>
    <message>
        <source>%1 is a socket, not a regular file; only regular files are read.</source>
        <translation>%1 est un socket, pas un fichier ordinaire ; seuls les fichiers ordinaires sont lus.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; only regular files are read.</source>
        <translation>%1 n&apos;est pas un fichier ordinaire ; seuls les fichiers ordinaires sont lus.</translation>
    </message>
    <message>
        <source>%1 is held by another program; try again later.</source>
        <translation>%1 est bloqué par un autre programme ; réessayez plus tard.</translation>
    </message>
</context>
<context>
    <name>ScaleModelForm</name>
    <message>
        <source>Scale</source>
        <translation>Échelle</translation>
    </message>
    <message>
        <source>To MAX</source>
        <translation>Au MAX</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>Échelle X</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>Échelle Y</translation>
    </message>
    <message>
        <source>Scale Z</source>
        <translation>Échelle Z</translation>
    </message>
    <message>
        <source>Scale X (mm)</source>
        <translation>Taille X (mm)</translation>
    </message>
    <message>
        <source>Scale Y (mm)</source>
        <translation>Taille Y (mm)</translation>
    </message>
    <message>
        <source>Scale Z (mm)</source>
        <translation>Taille Z (mm)</translation>
    </message>
    <message>
        <source>Uniform scale</source>
        <translation>Échelle uniforme</translation>
    </message>
</context>
<context>
    <name>SettingsForm</name>
    <message>
        <source>SettingsForm</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
</context>
<context>
    <name>SettingsForm2</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Print setting</source>
        <translation>Réglages d&apos;impression</translation>
    </message>
    <message>
        <source>Auto-level before printing</source>
        <translation>Mise à niveau automatique avant l&apos;impression</translation>
    </message>
    <message>
        <source>Filament type</source>
        <translation>Type de filament</translation>
    </message>
    <message>
        <source>Layer thickness</source>
        <translation>Épaisseur de couche</translation>
    </message>
    <message>
        <source>Table surface</source>
        <translation>Surface du plateau</translation>
    </message>
    <message>
        <source>Printing temperature (°C)</source>
        <translation>Température d&apos;impression (°C)</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Remplissage</translation>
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
        <translation>Support</translation>
    </message>
    <message>
        <source>Angle : </source>
        <translation>Angle : </translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>Print cooling</source>
        <translation>Refroidissement de l&apos;impression</translation>
    </message>
    <message>
        <source>Fan speed : </source>
        <translation>Vitesse du ventilateur : </translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0 %</translation>
    </message>
    <message>
        <source>Advanced Print setting</source>
        <translation>Réglages d&apos;impression avancés</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>Initial layer thickness</source>
        <translation>Épaisseur de la première couche</translation>
    </message>
    <message>
        <source>Nozzle size</source>
        <translation>Diamètre de la buse</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>Travel speed (mm/s)</source>
        <translation>Vitesse de déplacement (mm/s)</translation>
    </message>
    <message>
        <source>Infill speed (mm/s)</source>
        <translation>Vitesse de remplissage (mm/s)</translation>
    </message>
    <message>
        <source>Bottom layer speed (mm/s)</source>
        <translation>Vitesse de la première couche (mm/s)</translation>
    </message>
    <message>
        <source>Inner shell speed (mm/s)</source>
        <translation>Vitesse des parois intérieures (mm/s)</translation>
    </message>
    <message>
        <source>Distance (mm)</source>
        <translation>Distance (mm)</translation>
    </message>
    <message>
        <source>Speed(mm/s)</source>
        <translation>Vitesse (mm/s)</translation>
    </message>
    <message>
        <source>Hollow</source>
        <translation>Creux</translation>
    </message>
    <message>
        <source>Bottom/Top thickness (mm)</source>
        <translation>Épaisseur dessous/dessus (mm)</translation>
    </message>
    <message>
        <source>Start cooling layer :</source>
        <translation>Couche de début du refroidissement :</translation>
    </message>
    <message>
        <source>Minimal layer time (sec) :</source>
        <translation>Durée minimale par couche (s) :</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Réglages avancés</translation>
    </message>
    <message>
        <source>Save settings...</source>
        <translation>Enregistrer les réglages...</translation>
    </message>
    <message>
        <source>Shell thickness</source>
        <translation>Épaisseur de paroi</translation>
    </message>
    <message>
        <source>Top/Bottom layer speed (mm/s)</source>
        <translation>Vitesse des couches dessus/dessous (mm/s)</translation>
    </message>
    <message>
        <source>Outer shell speed (mm/s)</source>
        <translation>Vitesse de la paroi extérieure (mm/s)</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Rétraction</translation>
    </message>
</context>
<context>
    <name>StlLoader</name>
    <message>
        <source>Could not allocate memory for part.</source>
        <translation>Impossible de réserver la mémoire pour la pièce.</translation>
    </message>
    <message>
        <source>Could not allocate memory to save the model.</source>
        <translation>Impossible de réserver la mémoire pour enregistrer le modèle.</translation>
    </message>
    <message>
        <source>printableObject *obj is Null pointer</source>
        <translation>printableObject *obj est un pointeur nul</translation>
    </message>
    <message>
        <source>%1 doesn&apos;t exist</source>
        <translation>%1 n&apos;existe pas</translation>
    </message>
    <message>
        <source>The model&apos;s coordinates are too large to place it</source>
        <translation>Les coordonnées du modèle sont trop grandes pour le placer</translation>
    </message>
    <message>
        <source>Wrong file format</source>
        <translation>Format de fichier incorrect</translation>
    </message>
    <message>
        <source>The file ends after %1 of %2 facets</source>
        <translation>Le fichier se termine après %1 facettes sur %2</translation>
    </message>
    <message>
        <source>The model has %1 facets; at most %2 can be loaded</source>
        <translation>Le modèle a %1 facettes ; %2 au plus peuvent être chargées</translation>
    </message>
    <message>
        <source>Invalid coordinate (not a number or infinite) in facet %1 of binary STL</source>
        <translation>Coordonnée invalide (pas un nombre ou infinie) dans la facette %1 du STL binaire</translation>
    </message>
    <message>
        <source>Failed to read the file</source>
        <translation>Impossible de lire le fichier</translation>
    </message>
    <message>
        <source>Error at line %1: a vertex needs three numbers</source>
        <translation>Erreur à la ligne %1 : un sommet demande trois nombres</translation>
    </message>
    <message>
        <source>Not a number at line %1</source>
        <translation>Ce n&apos;est pas un nombre à la ligne %1</translation>
    </message>
    <message>
        <source>Line %1 is too long</source>
        <translation>La ligne %1 est trop longue</translation>
    </message>
    <message>
        <source>Facet %1 has %2 vertices</source>
        <translation>La facette %1 a %2 sommets</translation>
    </message>
    <message>
        <source>The file changed while it was read</source>
        <translation>Le fichier a changé pendant sa lecture</translation>
    </message>
    <message>
        <source>Too many facets for binary STL</source>
        <translation>Trop de facettes pour un STL binaire</translation>
    </message>
    <message>
        <source>Failed to save the STL header</source>
        <translation>Impossible d&apos;enregistrer l&apos;en-tête STL</translation>
    </message>
    <message>
        <source>Failed to save the number of facets of binary STL</source>
        <translation>Impossible d&apos;enregistrer le nombre de facettes du STL binaire</translation>
    </message>
    <message>
        <source>Failed to save the Vertex of binary STL</source>
        <translation>Impossible d&apos;enregistrer le sommet du STL binaire</translation>
    </message>
    <message>
        <source>Failed to save %1: %2</source>
        <translation>Impossible d&apos;enregistrer %1 : %2</translation>
    </message>
    <message>
        <source>The file is too short to be an STL model</source>
        <translation>Le fichier est trop court pour être un modèle STL</translation>
    </message>
    <message>
        <source>The file holds no facets: its facet count is 0</source>
        <translation>Le fichier ne contient aucune facette : son nombre de facettes est 0</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>Impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>Impossible d&apos;écrire %1 : %2</translation>
    </message>
</context>
<context>
    <name>SupportDialog</name>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Support All Overhangs</source>
        <translation>Supporter tous les surplombs</translation>
    </message>
    <message>
        <source>Add Rod</source>
        <translation>Ajouter une tige</translation>
    </message>
    <message>
        <source>Remove All Support</source>
        <translation>Retirer tous les supports</translation>
    </message>
    <message>
        <source>Remove Rod</source>
        <translation>Retirer une tige</translation>
    </message>
    <message>
        <source>- Sectional Shape </source>
        <translation>- Forme de section </translation>
    </message>
    <message>
        <source>- Rod Diameter (mm)</source>
        <translation>- Diamètre de la tige (mm)</translation>
    </message>
    <message>
        <source>- Base Diameter (mm)</source>
        <translation>- Diamètre de la base (mm)</translation>
    </message>
    <message>
        <source>- Base Height (mm)</source>
        <translation>- Hauteur de la base (mm)</translation>
    </message>
    <message>
        <source>- Head Diameter (mm)</source>
        <translation>- Diamètre de la tête (mm)</translation>
    </message>
    <message>
        <source>- Head Height (mm)</source>
        <translation>- Hauteur de la tête (mm)</translation>
    </message>
    <message>
        <source>- Distance between the rods (mm)</source>
        <translation>- Distance entre les tiges (mm)</translation>
    </message>
</context>
<context>
    <name>TranslateModelForm</name>
    <message>
        <source>Translation</source>
        <translation>Déplacement</translation>
    </message>
    <message>
        <source>Lay flat</source>
        <translation>Mettre à plat</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Centrer</translation>
    </message>
    <message>
        <source>Translation X (mm)</source>
        <translation>Déplacement X (mm)</translation>
    </message>
    <message>
        <source>Translation Y (mm)</source>
        <translation>Déplacement Y (mm)</translation>
    </message>
    <message>
        <source>Translation Z (mm)</source>
        <translation>Déplacement Z (mm)</translation>
    </message>
</context>
<context>
    <name>VideoForm</name>
    <message>
        <source>Video viewer</source>
        <translation>Visionneuse vidéo</translation>
    </message>
    <message>
        <source>Select Folder...</source>
        <translation>Choisir un dossier...</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Capture d&apos;écran</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>advancedSettingsForm</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>- Nozzle size (mm)</source>
        <translation>- Diamètre de la buse (mm)</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>Rétraction</translation>
    </message>
    <message>
        <source>- Speed (mm/s)</source>
        <translation>- Vitesse (mm/s)</translation>
    </message>
    <message>
        <source>- Distance (mm)</source>
        <translation>- Distance (mm)</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>- Initial layer thickness (mm)</source>
        <translation>- Épaisseur de la première couche (mm)</translation>
    </message>
    <message>
        <source>- Cut off object bottom (mm)</source>
        <translation>- Découpe du bas de l&apos;objet (mm)</translation>
    </message>
    <message>
        <source>- Dual extrusion overlap (mm)</source>
        <translation>- Chevauchement en double extrusion (mm)</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>- Travel speed (mm/s)</source>
        <translation>- Vitesse de déplacement (mm/s)</translation>
    </message>
    <message>
        <source>- Bottom layer speed (mm/s)</source>
        <translation>- Vitesse de la première couche (mm/s)</translation>
    </message>
    <message>
        <source>- Infill speed (mm/s)</source>
        <translation>- Vitesse de remplissage (mm/s)</translation>
    </message>
    <message>
        <source>- Top/bottom speed (mm/s)</source>
        <translation>- Vitesse dessus/dessous (mm/s)</translation>
    </message>
    <message>
        <source>- Outer shell speed (mm/s)</source>
        <translation>- Vitesse de la paroi extérieure (mm/s)</translation>
    </message>
    <message>
        <source>- Inner shell speed (mm/s)</source>
        <translation>- Vitesse des parois intérieures (mm/s)</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Refroidissement</translation>
    </message>
    <message>
        <source>- Minimal layer time (sec)</source>
        <translation>- Durée minimale par couche (s)</translation>
    </message>
    <message>
        <source>- Enable cooling fan</source>
        <translation>- Activer le ventilateur</translation>
    </message>
    <message>
        <source>Save Current Settings</source>
        <translation>Enregistrer les réglages actuels</translation>
    </message>
    <message>
        <source>- Dual extrusion switch amount (mm)</source>
        <translation>- Rétraction au changement de buse (mm)</translation>
    </message>
</context>
<context>
    <name>baseSettingsForm</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Simple Mode</source>
        <translation>Mode simple</translation>
    </message>
    <message>
        <source>- Predefined settings</source>
        <translation>- Réglages prédéfinis</translation>
    </message>
    <message>
        <source>Custom Mode</source>
        <translation>Mode personnalisé</translation>
    </message>
    <message>
        <source>Extrusion</source>
        <translation>Extrusion</translation>
    </message>
    <message>
        <source>- Single Extrusion</source>
        <translation>- Extrusion simple</translation>
    </message>
    <message>
        <source>- Dual Extrusion</source>
        <translation>- Double extrusion</translation>
    </message>
    <message>
        <source>- Triple Extrusion</source>
        <translation>- Triple extrusion</translation>
    </message>
    <message>
        <source>- Quarter Extrusion</source>
        <translation>- Quadruple extrusion</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>- Layer height (mm)</source>
        <translation>- Hauteur de couche (mm)</translation>
    </message>
    <message>
        <source>- Shell thickness (mm)</source>
        <translation>- Épaisseur de paroi (mm)</translation>
    </message>
    <message>
        <source>- Enable retraction</source>
        <translation>- Activer la rétraction</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Remplissage</translation>
    </message>
    <message>
        <source>- Bottom/Top thickness (mm)</source>
        <translation>- Épaisseur dessous/dessus (mm)</translation>
    </message>
    <message>
        <source>- Fill density (%)</source>
        <translation>- Densité de remplissage (%)</translation>
    </message>
    <message>
        <source>Speed Temperature</source>
        <translation>Vitesse et température</translation>
    </message>
    <message>
        <source>- Print speed (mm/s)</source>
        <translation>- Vitesse d&apos;impression (mm/s)</translation>
    </message>
    <message>
        <source>- Printing temperature (°C)</source>
        <translation>- Température d&apos;impression (°C)</translation>
    </message>
    <message>
        <source>- Printing temperature 2 (°C)</source>
        <translation>- Température d&apos;impression 2 (°C)</translation>
    </message>
    <message>
        <source>- Printing temperature 3 (°C)</source>
        <translation>- Température d&apos;impression 3 (°C)</translation>
    </message>
    <message>
        <source>- Printing temperature 4 (°C)</source>
        <translation>- Température d&apos;impression 4 (°C)</translation>
    </message>
    <message>
        <source>- Bed temperature (°C)</source>
        <translation>- Température du plateau (°C)</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>- Support type</source>
        <translation>- Type de support</translation>
    </message>
    <message>
        <source>- Platform adhesion type</source>
        <translation>- Type d&apos;adhérence au plateau</translation>
    </message>
    <message>
        <source>Save Current Settings</source>
        <translation>Enregistrer les réglages actuels</translation>
    </message>
</context>
<context>
    <name>connectionForm</name>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Use  the local area network connection</source>
        <translation>Utiliser la connexion au réseau local</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP :</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Serial port:</source>
        <translation>Port série :</translation>
    </message>
    <message>
        <source>UID:</source>
        <translation>UID :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>controlForm</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Extruder&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Extrudeur&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Avancer</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>Reculer</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Temperature nozzle&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Température de la buse&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Speed&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Vitesse&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;G-code&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;G-code&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Nozzle 1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Buse 1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Nozzle 2&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Buse 2&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>defaultProfileLoader</name>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>Partout</translation>
    </message>
    <message>
        <source>Touching buildplate</source>
        <translation>Touchant le plateau</translation>
    </message>
    <message>
        <source>triangle</source>
        <translation>triangle</translation>
    </message>
    <message>
        <source>square</source>
        <translation>carré</translation>
    </message>
    <message>
        <source>hexagon</source>
        <translation>hexagone</translation>
    </message>
    <message>
        <source>circle</source>
        <translation>cercle</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Bordure</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Radeau</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Partout</translation>
    </message>
    <message>
        <source>No Skin</source>
        <translation>Hors surfaces</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grille</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Lignes</translation>
    </message>
</context>
<context>
    <name>deleteDialog</name>
    <message>
        <source>Delete Predefined Settings</source>
        <translation>Supprimer des réglages prédéfinis</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>engineLogDialog</name>
    <message>
        <source>Engine log...</source>
        <translation>Journal du moteur...</translation>
    </message>
    <message>
        <source>The slicing engine reported the following</source>
        <translation>Le moteur de tranchage a signalé ceci</translation>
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
        <translation>Rétraction</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>Jupe</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Refroidissement</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>Remplissage</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>Filament</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>Bordure</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>Radeau</translation>
    </message>
    <message>
        <source>Fix Horrible</source>
        <translation>Réparations</translation>
    </message>
    <message>
        <source>Black Magick</source>
        <translation>Magie noire</translation>
    </message>
    <message>
        <source>Dual Extrusion</source>
        <translation>Double extrusion</translation>
    </message>
</context>
<context>
    <name>glWidgetContainer</name>
    <message>
        <source>Isometric view</source>
        <translation>Vue isométrique</translation>
    </message>
    <message>
        <source>Front view</source>
        <translation>Vue de face</translation>
    </message>
    <message>
        <source>Right view</source>
        <translation>Vue de droite</translation>
    </message>
    <message>
        <source>Left view</source>
        <translation>Vue de gauche</translation>
    </message>
    <message>
        <source>Top view</source>
        <translation>Vue de dessus</translation>
    </message>
    <message>
        <source>Bottom view</source>
        <translation>Vue de dessous</translation>
    </message>
    <message>
        <source>Behind view</source>
        <translation>Vue arrière</translation>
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
        <translation>Surplombs</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>X-Ray</source>
        <translation>Rayons X</translation>
    </message>
    <message>
        <source>Layers</source>
        <translation>Couches</translation>
    </message>
    <message>
        <source>View mode</source>
        <translation>Mode d&apos;affichage</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Échelle</translation>
    </message>
    <message>
        <source>rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Multiply</source>
        <translation>Multiplier</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>Séparer</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete selected model</source>
        <translation>Supprimer le modèle sélectionné</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>Déplacement</translation>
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
        <translation>Vider le plateau</translation>
    </message>
    <message>
        <source>Dual extrusion merge</source>
        <translation>Fusion pour double extrusion</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Start/End G-Code</source>
        <translation>G-code de début et de fin</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>Gcode</source>
        <translation>G-code</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>This operation will remove the supports.
Do you want to continue?</source>
        <translation>Cette opération va retirer les supports.
Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>%1 hours </source>
        <translation>%1 heures </translation>
    </message>
    <message>
        <source>%1 minutes
%2 meters %3 gram</source>
        <translation>%1 minutes
%2 mètres %3 grammes</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Rendering layers done.</source>
        <translation>Rendu des couches terminé.</translation>
    </message>
    <message>
        <source>Rendering layers failed.</source>
        <translation>Échec du rendu des couches.</translation>
    </message>
    <message>
        <source>The layers cannot be shown: the sliced G-code %1 is gone. Change the platform or the profile to slice again.</source>
        <translation>Les couches ne peuvent pas être affichées : le G-code découpé %1 a disparu. Modifiez le plateau ou le profil pour le découper à nouveau.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Warning</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Your platform does not support OpenGL 1.5</source>
        <translation>Votre plateforme ne prend pas en charge OpenGL 1.5</translation>
    </message>
</context>
<context>
    <name>multiplyForm</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Copies</translation>
    </message>
</context>
<context>
    <name>pluginsForm</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Plugins :&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#3cbcbc;&quot;&gt;Modules :&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Activer des modules</translation>
    </message>
    <message>
        <source>Open Plugins Location</source>
        <translation>Ouvrir l&apos;emplacement des modules</translation>
    </message>
</context>
<context>
    <name>preferenceSettingsForm</name>
    <message>
        <source>GUI Settings</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Base settings</source>
        <translation>Réglages de base</translation>
    </message>
    <message>
        <source>Use custom style</source>
        <translation>Utiliser le style personnalisé</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Use dot as the decimal mark.</source>
        <translation>Utiliser le point comme séparateur décimal.</translation>
    </message>
    <message>
        <source>Mouse control settings</source>
        <translation>Réglages de la souris</translation>
    </message>
    <message>
        <source>Mouse button</source>
        <translation>Bouton de la souris</translation>
    </message>
    <message>
        <source>Modifier key</source>
        <translation>Touche de modification</translation>
    </message>
    <message>
        <source>Pan 3D view</source>
        <translation>Déplacer la vue 3D</translation>
    </message>
    <message>
        <source>Rotate viewpoint</source>
        <translation>Tourner le point de vue</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Select part &amp; drag</source>
        <translation>Sélectionner et déplacer une pièce</translation>
    </message>
    <message>
        <source>Rotate part</source>
        <translation>Tourner une pièce</translation>
    </message>
    <message>
        <source>Scale part</source>
        <translation>Redimensionner une pièce</translation>
    </message>
    <message>
        <source>Choose a mouse button for every action.</source>
        <translation>Choisissez un bouton de la souris pour chaque action.</translation>
    </message>
    <message>
        <source>Colours</source>
        <translation>Couleurs</translation>
    </message>
    <message>
        <source>Model colour</source>
        <translation>Couleur du modèle</translation>
    </message>
    <message>
        <source>Model colour 2</source>
        <translation>Couleur du modèle 2</translation>
    </message>
    <message>
        <source>Model colour 3</source>
        <translation>Couleur du modèle 3</translation>
    </message>
    <message>
        <source>Model colour 4</source>
        <translation>Couleur du modèle 4</translation>
    </message>
    <message>
        <source>Support colour</source>
        <translation>Couleur des supports</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Machine settings</source>
        <translation>Réglages de la machine</translation>
    </message>
    <message>
        <source>E-Steps per 1mm filament</source>
        <translation>Pas E par mm de filament</translation>
    </message>
    <message>
        <source>Maximum width (mm)</source>
        <translation>Largeur maximale (mm)</translation>
    </message>
    <message>
        <source>Maximum depth (mm)</source>
        <translation>Profondeur maximale (mm)</translation>
    </message>
    <message>
        <source>Maximum height (mm)</source>
        <translation>Hauteur maximale (mm)</translation>
    </message>
    <message>
        <source>Extruder count</source>
        <translation>Nombre d&apos;extrudeurs</translation>
    </message>
    <message>
        <source>Heated bed</source>
        <translation>Plateau chauffant</translation>
    </message>
    <message>
        <source>Printer head size</source>
        <translation>Taille de la tête d&apos;impression</translation>
    </message>
    <message>
        <source>Head size towards X min (mm)</source>
        <translation>Taille de la tête vers X min (mm)</translation>
    </message>
    <message>
        <source>Head size towards Y min (mm)</source>
        <translation>Taille de la tête vers Y min (mm)</translation>
    </message>
    <message>
        <source>Head size towards X max (mm)</source>
        <translation>Taille de la tête vers X max (mm)</translation>
    </message>
    <message>
        <source>Head size towards Y max (mm)</source>
        <translation>Taille de la tête vers Y max (mm)</translation>
    </message>
    <message>
        <source>Printer gantry height (mm)</source>
        <translation>Hauteur du portique (mm)</translation>
    </message>
    <message>
        <source>Extruder 2</source>
        <translation>Extrudeur 2</translation>
    </message>
    <message>
        <source>Offset X</source>
        <translation>Décalage X</translation>
    </message>
    <message>
        <source>Offset Y</source>
        <translation>Décalage Y</translation>
    </message>
    <message>
        <source>Extruder 3</source>
        <translation>Extrudeur 3</translation>
    </message>
    <message>
        <source>Extruder 4</source>
        <translation>Extrudeur 4</translation>
    </message>
    <message>
        <source>Filament settings</source>
        <translation>Réglages du filament</translation>
    </message>
    <message>
        <source>Density (kg/m3)</source>
        <translation>Densité (kg/m3)</translation>
    </message>
    <message>
        <source>Cost (price/kg)</source>
        <translation>Coût (prix/kg)</translation>
    </message>
    <message>
        <source>Cost (price/m)</source>
        <translation>Coût (prix/m)</translation>
    </message>
    <message>
        <source>Communication Settings</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>Serial settings</source>
        <translation>Réglages série</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>Port série</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>Débit en bauds</translation>
    </message>
    <message>
        <source>Wifi settings</source>
        <translation>Réglages Wi-Fi</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP :</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>Machine; Printer head size; Extruder offset; Filament</source>
        <translation>Machine; Taille de la tête; Décalage des extrudeurs; Filament</translation>
    </message>
    <message>
        <source>WIFI</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Left button</source>
        <translation>Bouton gauche</translation>
    </message>
    <message>
        <source>Right button</source>
        <translation>Bouton droit</translation>
    </message>
    <message>
        <source>Middle button</source>
        <translation>Bouton du milieu</translation>
    </message>
    <message>
        <source>Mouse wheel</source>
        <translation>Molette</translation>
    </message>
    <message>
        <source>System Language</source>
        <translation>Langue du système</translation>
    </message>
    <message>
        <source>Machine Settings</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Base; Mouse control; Colours</source>
        <translation>Base; Souris; Couleurs</translation>
    </message>
</context>
<context>
    <name>profileWatcher</name>
    <message>
        <source>The settings could not be read completely; missing values come from the built-in settings.</source>
        <translation>Les réglages n&apos;ont pas pu être lus entièrement ; les valeurs manquantes viennent des réglages intégrés.</translation>
    </message>
    <message>
        <source>The settings could not be written.</source>
        <translation>Les réglages n&apos;ont pas pu être écrits.</translation>
    </message>
    <message>
        <source>Some settings could not be deleted.</source>
        <translation>Certains réglages n&apos;ont pas pu être supprimés.</translation>
    </message>
</context>
<context>
    <name>progressDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>rotateModelForm</name>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Lay flat</source>
        <translation>Mettre à plat</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Rotate around X</source>
        <translation>Rotation autour de X</translation>
    </message>
    <message>
        <source>Rotate around Y</source>
        <translation>Rotation autour de Y</translation>
    </message>
    <message>
        <source>Rotate around Z</source>
        <translation>Rotation autour de Z</translation>
    </message>
</context>
<context>
    <name>savePredefinedDialog</name>
    <message>
        <source>The name &quot;%1&quot; belongs to the built-in settings.</source>
        <translation>Le nom « %1 » appartient aux réglages intégrés.</translation>
    </message>
    <message>
        <source>This name cannot be used for settings.</source>
        <translation>Ce nom ne peut pas être utilisé pour des réglages.</translation>
    </message>
    <message>
        <source>Settings named &quot;%1&quot; exist already. Replace them?</source>
        <translation>Des réglages nommés « %1 » existent déjà. Les remplacer ?</translation>
    </message>
</context>
<context>
    <name>scaleModelForm</name>
    <message>
        <source>Scale</source>
        <translation>Échelle</translation>
    </message>
</context>
<context>
    <name>scene</name>
    <message>
        <source>undefined</source>
        <translation>indéfini</translation>
    </message>
    <message>
        <source>(%1 parts)</source>
        <translation>(%1 pièces)</translation>
    </message>
</context>
<context>
    <name>sendFileForm</name>
    <message>
        <source>Send </source>
        <translation>Envoyer </translation>
    </message>
    <message>
        <source>Sending the data...</source>
        <translation>Envoi des données...</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>sendFileMainForm</name>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Browse file</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>G-Code File:</source>
        <translation>Fichier G-code :</translation>
    </message>
    <message>
        <source>Current Parts</source>
        <translation>Pièces actuelles</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>settingsFailure</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Settings &quot;%1&quot;: %2</source>
        <translation>Réglages « %1 » : %2</translation>
    </message>
</context>
<context>
    <name>startEndGCodeForm</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
</context>
<context>
    <name>translateModelForm</name>
    <message>
        <source>Translation</source>
        <translation>Déplacement</translation>
    </message>
</context>
<context>
    <name>txtProfileLoader</name>
    <message>
        <source>A settings name must not contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Un nom de réglages ne doit pas contenir « / » ni « \ ».</translation>
    </message>
    <message>
        <source>A settings name must not contain &quot;..&quot;.</source>
        <translation>Un nom de réglages ne doit pas contenir « .. ».</translation>
    </message>
    <message>
        <source>A settings name must not contain the profile file extension &quot;%1&quot;.</source>
        <translation>Un nom de réglages ne doit pas contenir l&apos;extension des fichiers de profil « %1 ».</translation>
    </message>
    <message>
        <source>A settings name must not contain the reserved text &quot;%1&quot;.</source>
        <translation>Un nom de réglages ne doit pas contenir le texte réservé « %1 ».</translation>
    </message>
    <message>
        <source>A settings name must not contain control characters.</source>
        <translation>Un nom de réglages ne doit pas contenir de caractères de contrôle.</translation>
    </message>
</context>
</TS>
