// What F1 shows: how to connect, the port map, and where the simulated unit is.
#pragma once

#include <QString>

class QWidget;

QString HelpText();
void ShowHelp(QWidget* owner);
