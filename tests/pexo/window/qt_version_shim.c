/* Preloaded into the program: a Qt library that claims to be too old. */
const char* qVersion(void)
{
    return "5.4.2";
}
