#include "main_window.h"

void MainWindow::setup_menu() { }

void MainWindow::setup_statusbar() { }

void MainWindow::show_about() { }
