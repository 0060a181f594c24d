        .BLOCK name
