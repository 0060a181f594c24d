; A .HEX string of odd length fails and leaves no object file.
        .HEX "0a1"
