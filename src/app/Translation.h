#pragma once

// Puts Qt's own texts (file dialogs, the buttons of message boxes, the reasons Qt gives for a failed file) into
// Dutch, as every other text of the program, whatever language the system speaks. Needs the application object.
// False when Qt's Dutch translation is not installed; those texts then stay as Qt has them.
bool InstallQtDutchTranslation();
