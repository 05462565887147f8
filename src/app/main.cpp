/*
 * Hands the command line to RunBrawler and returns its result.
 */
#include "app/BrawlerApp.h"

int main(int argc, char** argv) { return app::RunBrawler(argc, argv); }
