#include "main_window.h"

QWidget *MainWindow::create_capacite_tab()
{
    return new QWidget;
}

void MainWindow::calculer_capacite() { }
