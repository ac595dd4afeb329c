#pragma once

// Loads Qt's own Russian texts (standard buttons "Да"/"Нет"/"Отмена", the dialogs' captions) from
// the installed Qt translations. Returns false when they are not installed.
bool InstallQtTranslations();
