#pragma once

class QApplication;

// What the program sets on its application object before the first window: German texts in
// Qt's own dialogs and the German regional format. The product title is deliberately not the
// application's display name: desktops append that name to every window title, and each window
// shows exactly its own caption.
void setUpApplication(QApplication& app);
