// Minimal service program until the service stub takes over the entry point.
int main()
{
    return 0;
}
