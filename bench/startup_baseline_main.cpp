// Does nothing, linked with every shared library `sprout`'s start needs
// (those it links and the transfer library it opens itself): the floor
// under the start-up benchmark, the time the loader alone needs.
int main()
{
    return 0;
}
